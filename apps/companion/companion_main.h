#pragma once
// The entry of a companion program with a window (file-transfer viewer, chat): the command line
// the main program wrote, one program object connected to the main program's pipe, and the event
// loop until that pipe closes. Exit status: 0 after the pipe closed, 3 when the main program's
// pipe never answered or no "-pid=" named it.

#include "apps/companion/companion_command_line.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "ui/kit/program_style.h"

#include <QApplication>
#include <QStringList>
#include <csignal>
#include <functional>

// Which alternatives a std::visit handles, one lambda each.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Written out for compilers that do not yet deduce an aggregate's arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// What a companion program does when its pipe ends: what its owner gave, else end the event loop.
inline std::function<void()> EndedOrQuit(std::function<void()> ended) {
    return ended ? std::move(ended) : [] { QCoreApplication::quit(); };
}

// `Program(const CompanionCommandLine&)` with `bool start(qint64 mainPid)`.
template <class Program>
int RunCompanionProgram(int argc, char** argv) {
    // Without any display the companion still serves its pipe, windowless, instead of failing at
    // every start the watchdog makes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ApplyProgramStyle(application);
    QApplication::setQuitOnLastWindowClosed(false);
    std::signal(SIGPIPE, SIG_IGN);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CompanionCommandLine commandLine = CompanionCommandLines::parse(arguments);
    GV_DebugMode = commandLine.value(QStringLiteral("debug")) == QLatin1String("1");
    int code = 3;
    {
        Program program(commandLine);
        if (commandLine.mainPid > 0 && program.start(commandLine.mainPid))
            code = application.exec();
    }
    GF_DrainLogs();
    return code;
}
