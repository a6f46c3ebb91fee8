// A second process for the service tests: runs one service operation through the program's own
// functions and prints its result and SU_LastErrorText on two lines, then ends (the service it
// started lives on). The data root comes from ZANDREX_DATA_ROOT.
//   service_control_probe [--as <user>] install <name> <binary path>
//   service_control_probe [--as <user>] start|stop|delete|state <name>
// --as drops to that account (its groups, then its ids) first.

#include "foundation/service_utils.h"

#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool BecomeUser(const char* name) {
    const passwd* account = ::getpwnam(name);
    return account && ::initgroups(name, account->pw_gid) == 0 && ::setgid(account->pw_gid) == 0 &&
           ::setuid(account->pw_uid) == 0;
}

QString Answer(const QString& operation, const QString& name, const QString& binaryPath) {
    if (operation == u"install")
        return QString::number(SU_InstallService(binaryPath, name, name, {}, {}, false));
    if (operation == u"start")
        return QString::number(SU_StartService({}, name));
    if (operation == u"stop")
        return QString::number(SU_StopService({}, name));
    if (operation == u"delete")
        return QString::number(SU_DeleteService(name));
    if (operation == u"state")
        return QString::number(SU_GetServiceState({}, name));
    return QStringLiteral("unknown operation");
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--as") == 0) {
        if (!BecomeUser(argv[2]))
            return 3;
        next = 3;
    }
    if (next + 1 >= argc)
        return 2;
    const QString binaryPath = next + 2 < argc ? QString::fromLocal8Bit(argv[next + 2]) : QString();
    const QString answer = Answer(QString::fromLocal8Bit(argv[next]), QString::fromLocal8Bit(argv[next + 1]), binaryPath);
    std::printf("%s\n%s\n", qPrintable(answer), qPrintable(SU_LastErrorText.get()));
    return 0;
}
