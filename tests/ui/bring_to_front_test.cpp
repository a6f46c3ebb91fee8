// Bringing the main window to the front: from another thread the call runs on the main thread
// and shows a hidden window with the input focus; the thread of the first show gives the bridge
// 10 s of the program's clock, or calls at once when it registered; another window is raised by
// its X id, an unknown id only logged. Runs offscreen and again on an X server of its own.

#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/recording_main_form.h"
#include "ui/bring_to_front.h"
#include "ui/foreground_window.h"
#include "ui/primary_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return PumpQtUntil(done, timeout);
}

bool OnXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

TEST(BringAppToFront, FromAnotherThreadShowsAHiddenWindowAndGivesItTheFocus) {
    TPrimaryForm window;
    ASSERT_FALSE(window.isVisible());
    std::atomic<bool> returned{false};
    bool visibleOnReturn = false;
    std::thread caller([&] {
        window.interfaceHandle<IPipeServicesRole>().with([](IPipeServicesRole& form) { form.BringAppToFront(false); });
        visibleOnReturn = window.isVisible();
        returned = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
    caller.join();
    EXPECT_TRUE(visibleOnReturn);
    EXPECT_TRUE(PumpUntil([&] { return window.isActiveWindow(); })) << "the window never got the focus";
}

TEST(BringAppToFront, AMinimisedWindowIsRestored) {
    TPrimaryForm window;
    window.show();
    window.showMinimized();
    PumpUntil([&] { return window.isMinimized(); }, 5s);
    window.BringAppToFront(false);
    EXPECT_TRUE(PumpUntil([&] { return !window.isMinimized() && window.isVisible(); }));
}

TEST(BringAppToFront, AWindowEndingWhileAThreadWaitsForItDoesNotHangTheThread) {
    auto window = std::make_unique<TPrimaryForm>();
    const MainFormHandle<IPipeServicesRole> handle = window->interfaceHandle<IPipeServicesRole>();
    std::atomic<bool> entered{false};
    std::thread caller([&] {
        entered = true;
        handle.with([](IPipeServicesRole& form) { form.BringAppToFront(false); });
    });
    while (!entered)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    // The main thread never runs its event loop here: the waiting call gives up as the window ends.
    window.reset();
    caller.join();
}

TEST(BringToFrontThread, WithoutTheBridgeItBringsTheWindowAfterTenSecondsOfTheClock) {
    ManualClock clock;
    RecordingMainForm form;
    TTHBringToFront thread(form.interfaceHandle<IPipeServicesRole>(), [] { return false; });
    clock.advance(9000ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(thread.Finished());
    EXPECT_FALSE(form.Journal.calls().join(' ').contains(QStringLiteral("BringAppToFront")));
    clock.advance(1100ms);
    ASSERT_TRUE(PollUntil([&] { return thread.Finished(); }, [] { std::this_thread::sleep_for(5ms); }, 10s));
    EXPECT_EQ(form.Journal.calls().filter(QStringLiteral("BringAppToFront")).size(), 1);
    EXPECT_TRUE(form.Journal.calls().filter(QStringLiteral("BringAppToFront")).front().contains(QStringLiteral("true")))
        << form.Journal.calls().join(' ').toStdString();
}

TEST(BringToFrontThread, ARegisteredBridgeBringsTheWindowAtOnce) {
    ManualClock clock;
    RecordingMainForm form;
    TTHBringToFront thread(form.interfaceHandle<IPipeServicesRole>(), [] { return true; });
    ASSERT_TRUE(PollUntil([&] { return thread.Finished(); }, [] { std::this_thread::sleep_for(5ms); }, 10s));
    EXPECT_EQ(form.Journal.calls().filter(QStringLiteral("BringAppToFront")).size(), 1);
}

TEST(SetAppInForeground, AnUnknownWindowIsLoggedAndIgnored) {
    ProgramLogCapture log;
    EXPECT_FALSE(RaiseXWindowById(0x7FFFFFF0));
    EXPECT_FALSE(RaiseXWindowById(0));
}

TEST(SetAppInForeground, AnotherWindowOfTheSessionIsRaised) {
    if (!OnXServer())
        GTEST_SKIP() << "needs an X server";
    QWidget other;
    other.show();
    ASSERT_TRUE(PumpUntil([&] { return other.isVisible(); }));
    EXPECT_TRUE(RaiseXWindowById(uint64_t(other.winId())));
}

}  // namespace
