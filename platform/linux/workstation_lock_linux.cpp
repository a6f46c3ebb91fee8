#include "platform/workstation_lock.h"

#include "platform/platform_log.h"

#include <QProcess>
#include <QStringList>

namespace {

constexpr int kCommandLimitMs = 10000;

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kCommandLimitMs))
        return false;
    if (!process.waitForFinished(kCommandLimitMs)) {
        process.kill();
        process.waitForFinished(kCommandLimitMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class SessionLock final : public IWorkstationLock {
public:
    bool LockWorkStation() override {
        if (Run(QStringLiteral("loginctl"), {QStringLiteral("lock-session")}))
            return true;
        if (Run(QStringLiteral("xdg-screensaver"), {QStringLiteral("lock")}))
            return true;
        PlatformLog::write(QStringLiteral("[LockWorkStation] no lock accepted the request"), true);
        return false;
    }
};

}  // namespace

std::unique_ptr<IWorkstationLock> IWorkstationLock::create() { return std::make_unique<SessionLock>(); }
