// The second process of the process tests. Built twice: as zr_instance_probe it carries the main
// program's original file name in its version block, as zr_other_probe a name of its own. Copies
// of it run under names unique to each test.
//   probe [--as <uid>] wait                          -> sleeps until killed
//   probe [--as <uid>] instance <name>               -> PF_ProcessIsIncurrentSessionUser(name)
//   probe [--as <uid>] kill <skip id> <name> <0|1>   -> PF_KillProcessesByName: "1" or "0"
//   probe [--as <uid>] run-interactive <exe> <parameters>  -> PF_RunInteractive's id, then sleeps
//   probe [--as <uid>] run-as-user <exe> <parameters> <user> <password>
//                                                     -> "<id> <error>" of PF_RunProcessAsUser
//   probe start-in-job <job> <program> [args...]     -> starts program in that job, prints its id,
//                                                       then sleeps until killed
// --as takes that user id (and its group id, no other groups), then runs itself again, so that
// the process is an ordinary one of that user (not marked as having changed identity).

#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/session_user_starters.h"
#include "platform/process_job.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void SleepForEver() {
    for (;;)
        ::pause();
}

// Takes the user id (and the same group id, no other groups), then runs the program again with
// the arguments after "--as <uid>".
int RunAs(int argc, char** argv) {
    const uid_t user = uid_t(std::strtoul(argv[2], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
        return 3;
    std::vector<char*> arguments{argv[0]};
    for (int i = 3; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv("/proc/self/exe", arguments.data());
    return 4;
}

void Say(const QString& text) {
    std::printf("%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--as") == 0)
        return RunAs(argc, argv);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    const QString mode = arguments.value(0);
    if (mode == QLatin1String("wait"))
        SleepForEver();
    if (mode == QLatin1String("instance") && arguments.size() == 2) {
        Say(QString::number(PF_ProcessIsIncurrentSessionUser(arguments[1])));
        return 0;
    }
    if (mode == QLatin1String("kill") && arguments.size() == 4) {
        Say(PF_KillProcessesByName(arguments[1].toUInt(), arguments[2], arguments[3] == QLatin1String("1")) ? QStringLiteral("1")
                                                                                                          : QStringLiteral("0"));
        return 0;
    }
    GV_PID = int32_t(::getpid());
    GV_ExeFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (mode == QLatin1String("run-interactive") && arguments.size() == 3) {
        Say(QString::number(PF_RunInteractive(arguments[1], arguments[2])));
        SleepForEver();
    }
    if (mode == QLatin1String("run-as-user") && arguments.size() == 5) {
        uint32_t id = 0, error = 0;
        PF_RunProcessAsUser(arguments[1], arguments[2], {}, arguments[3], {}, arguments[4], id, error);
        Say(QStringLiteral("%1 %2").arg(id).arg(error));
        return 0;
    }
    if (mode == QLatin1String("start-in-job") && arguments.size() >= 3) {
        const std::shared_ptr<ProcessJob> job = ProcessJob::open(arguments[1]);
        if (!job)
            return 5;
        ChildStart start;
        start.program = arguments[2];
        start.arguments = arguments.mid(3);
        const ChildStarted started = job->start(start);
        Say(QString::number(started.processId));
        SleepForEver();
    }
    return 2;
}
