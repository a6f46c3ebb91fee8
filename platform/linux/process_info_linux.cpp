#include "platform/process_info.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace {

class LinuxProcessInfo final : public IProcessInfo {
public:
    uint32_t processId() const override { return static_cast<uint32_t>(::getpid()); }

    QString processUserName() const override {
        passwd entry{};
        passwd* result = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &result) != 0 || result == nullptr)
            return {};
        return QString::fromLocal8Bit(result->pw_name);
    }

    QString executablePath() const override {
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    }

    bool runsAsSystemAccount() const override {
        return qEnvironmentVariable("ZANDREX_AS_SYSTEM") == QLatin1String("1") && ::geteuid() == 0;
    }
};

}  // namespace

std::unique_ptr<IProcessInfo> IProcessInfo::create() { return std::make_unique<LinuxProcessInfo>(); }
