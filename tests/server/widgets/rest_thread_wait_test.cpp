// Waiting for a web-API worker the way the window does: under a QApplication (offscreen) the main
// thread's timers keep firing while a slow operation runs, and the results are read after its end.

#include "tests/server/local_web_api_fixture.h"

#include "server/rest_thread.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class RestThreadWaitTest : public LocalWebApiTest {};

TEST_F(RestThreadWaitTest, TheWindowsTimerKeepsFiringWhileTheCallerWaits) {
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    Service.setOverride("POST", "/api/getversion",
                        {.body = R"({"number":"5.0.0.1","priority":"2","link":"l","major":"5","minor":"0","release":"0","build":"1","is_beta":"0","date_of_release":"2026-01-01"})",
                         .delay = std::chrono::milliseconds(1500)});
    QWidget window;
    window.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, [&ticks] { ++ticks; });
    timer.start(20);

    TRestThread worker(oGetZandrexLastVersion);
    worker.Start();
    worker.WaitWithoutBlockingApp();
    timer.stop();

    ASSERT_TRUE(worker.Is_terminated());
    EXPECT_TRUE(worker.get_result());
    EXPECT_EQ(worker.GetVersionNumber(), "5.0.0.1");
    EXPECT_EQ(worker.GetVersionInfo().Major, 5);
    // 1.5 s of a 20 ms timer: even a starved machine runs it more than a few times.
    EXPECT_GE(ticks, 5);
}

}  // namespace
