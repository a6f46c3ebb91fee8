// A second process for the rights tests, run as root: takes the identity its options give, then
// answers one question on standard output.
//   rights_probe [--as <user>] [--mark] facts                 -> "admin=1 elevated=0 system=0 sid=S-..."
//   rights_probe [--as <user>] logon <user> <password>        -> the WF_GetTokenIfUserIsAdmin result
//   rights_probe [--as <user>] create <file> <octal mode>     -> "ok" or "failed <errno>"
//   rights_probe [--as <user>] append <file>                  -> "ok" or "failed <errno>"
//   rights_probe [--as <user>] link <target> <link>           -> "ok" or "failed <errno>" (symbolic)
//   rights_probe [--as <user>] rename <from> <to>             -> "ok" or "failed <errno>"
//   rights_probe [--as <user>] databases                      -> "result=1 system=<folder>" after the
//                                                                start-up's folders and databases
//   rights_probe [--as <user>] read <file>                    -> "ok" or "failed <errno>"
//   rights_probe [--as <user>] folders                        -> "result=1 logs=<log folder>" after the
//                                                                start-up's folders (data root from the environment)
// --as drops to that account (its groups, then its ids); --mark sets the system-account mark,
// which is cleared otherwise.

#include "foundation/account_rights.h"
#include "foundation/global_vars.h"
#include "foundation/db_user.h"
#include "foundation/program_folders.h"
#include "foundation/start_up_databases.h"
#include "foundation/user_logon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool becomeUser(const char* name) {
    const passwd* account = ::getpwnam(name);
    return account && ::initgroups(name, account->pw_gid) == 0 && ::setgid(account->pw_gid) == 0 &&
           ::setuid(account->pw_uid) == 0;
}

int reportErrno(bool done) {
    if (done)
        std::printf("ok\n");
    else
        std::printf("failed %d\n", errno);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    ::unsetenv("ZANDREX_AS_SYSTEM");
    for (; next < argc && argv[next][0] == '-'; ++next) {
        if (std::strcmp(argv[next], "--mark") == 0) {
            ::setenv("ZANDREX_AS_SYSTEM", "1", 1);
        } else if (std::strcmp(argv[next], "--as") == 0 && next + 1 < argc) {
            if (!becomeUser(argv[++next]))
                return 3;
        }
    }
    if (next >= argc)
        return 2;
    const char* command = argv[next];
    if (std::strcmp(command, "facts") == 0) {
        std::printf("admin=%d elevated=%d system=%d sid=%s\n", WF_IsUserAdmin(), WF_IsElevated(), WF_IsElevatedAsSystem(),
                    qPrintable(WF_GetProcessUserSid()));
        return 0;
    }
    if (std::strcmp(command, "logon") == 0 && next + 2 < argc) {
        TUserToken token;
        std::printf("%d\n", WF_GetTokenIfUserIsAdmin(QString::fromLocal8Bit(argv[next + 1]),
                                                     QString::fromLocal8Bit(argv[next + 2]), QString(), token));
        return 0;
    }
    if (std::strcmp(command, "create") == 0 && next + 2 < argc) {
        const int fd = ::open(argv[next + 1], O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(std::strtol(argv[next + 2], nullptr, 8)));
        const bool done = fd >= 0 && ::write(fd, "first\n", 6) == 6;
        if (fd >= 0)
            ::close(fd);
        return reportErrno(done);
    }
    if (std::strcmp(command, "append") == 0 && next + 1 < argc) {
        const int fd = ::open(argv[next + 1], O_WRONLY | O_APPEND);
        const bool done = fd >= 0 && ::write(fd, "second\n", 7) == 7;
        if (fd >= 0)
            ::close(fd);
        return reportErrno(done);
    }
    if (std::strcmp(command, "folders") == 0) {
        const bool made = GF_CreateProgramFolders();
        std::printf("result=%d logs=%s\n", made, qPrintable(GV_ProgramLogPath.get()));
        return 0;
    }
    if (std::strcmp(command, "databases") == 0) {
        const bool made = GF_CreateProgramFolders() && GF_ConnectToDatabases();
        const TDBUser* system = GV_SystemDB.load();
        std::printf("result=%d system=%s\n", made, system ? qPrintable(system->_pathDB) : "");
        return 0;
    }
    if (std::strcmp(command, "link") == 0 && next + 2 < argc)
        return reportErrno(::symlink(argv[next + 1], argv[next + 2]) == 0);
    if (std::strcmp(command, "read") == 0 && next + 1 < argc) {
        const int fd = ::open(argv[next + 1], O_RDONLY);
        char byte = 0;
        const bool done = fd >= 0 && ::read(fd, &byte, 1) >= 0;
        if (fd >= 0)
            ::close(fd);
        return reportErrno(done);
    }
    if (std::strcmp(command, "rename") == 0 && next + 2 < argc)
        return reportErrno(::rename(argv[next + 1], argv[next + 2]) == 0);
    return 2;
}
