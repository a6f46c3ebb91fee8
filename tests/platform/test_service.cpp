// The program of a service in the service-manager tests. Arguments:
//   --report FILE    writes who it runs as: "uid=", "system=" (the system-account seam),
//                    "sessionLeader=" (a session of its own), "output=" (where its standard
//                    output goes), one per line
//   --ignore-term    SIGTERM does not end it
//   --exit-now       ends at once with code 3
//   --lifetime S     ends by itself after S seconds (default 120), so that a test that failed
//                    half-way leaves nothing running for long

#include "platform/process_info.h"

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void Report(const char* path) {
    const QByteArray text = "uid=" + QByteArray::number(::geteuid()) + "\nsystem=" +
                            QByteArray(IProcessInfo::create()->runsAsSystemAccount() ? "1" : "0") +
                            "\nsessionLeader=" + QByteArray(::getsid(0) == ::getpid() ? "1" : "0") +
                            "\noutput=" + QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/1"))) + "\n";
    const QString target = QString::fromLocal8Bit(path);
    QFile file(target + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size()) {
        file.close();
        QFile::remove(target);
        file.rename(target);
    }
}

}  // namespace

int main(int argc, char** argv) {
    long lifetime = 120;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit-now") == 0)
            return 3;
        if (std::strcmp(argv[i], "--ignore-term") == 0)
            std::signal(SIGTERM, SIG_IGN);
        else if (std::strcmp(argv[i], "--lifetime") == 0 && i + 1 < argc)
            lifetime = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            Report(argv[++i]);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
