// The desktop viewer: started by the main program once per controlled host, it serves the pipe
// "desktopviewerpipe" + its own process id and holds the controller's end of the session.
// Exit status: 0 after an ordinary end, 5 when its pipe's name is taken.
// ZR_VIEWER_CLOCK_RATE (tests only): the program's clock runs that many times faster.

#include "apps/desktopviewer/desktop_viewer_command_line.h"
#include "apps/desktopviewer/desktop_viewer_program.h"
#include "apps/desktopviewer/scaled_clock.h"
#include "foundation/main_thread_call.h"
#include "foundation/program_log.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/kit/program_style.h"

#include <QApplication>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

QStringList argumentVector(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // The real-time library's warm-up (GStreamer, its plugins, the DTLS certificate) is the longest
    // part of a viewer's start and needs nothing of Qt's: loading the library begins it on a thread
    // of its own, here first, so that it runs while the application, the pipe and the window are
    // made. The greeting's session then waits only for what is left of it.
    auto realTime = std::make_unique<TWebRtcClientVcl>();
    QApplication application(argc, argv);
    ApplyProgramStyle(application);
    RunOnMainThreadAndWait([] {});  // prepares the session component's hand-over to this thread
    std::unique_ptr<ScaledClock> testClock;
    if (const int rate = ScaledClock::rateFromEnvironment(); rate > 1) {
        testClock = std::make_unique<ScaledClock>(rate);
        Clock::setClock(testClock.get());
    }
    std::signal(SIGPIPE, SIG_IGN);
    int code = 5;
    {
        DesktopViewerProgram program(DesktopViewerCommandLines::parse(argumentVector(argc, argv)), ::getpid());
        if (program.Start())
            code = application.exec();
    }
    realTime.reset();
    Clock::setClock(nullptr);
    GF_DrainLogs();
    return code;
}
