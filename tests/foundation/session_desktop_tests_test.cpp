#include "foundation/session_desktop_tests.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/spawned_child.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SessionDesktopTests, TheSessionSwitchOverridesTheSystem) {
    const struct {
        QStringList arguments;
        std::optional<bool> value;
    } cases[] = {
        {{"prog"}, std::nullopt},
        {{"prog", "-Session", "Remote"}, true},
        {{"prog", "-session", "LOCAL"}, false},
        {{"prog", "-Session=remote"}, true},
        {{"prog", "/Session:Local"}, false},
        {{"prog", "-Session", "Other"}, std::nullopt},
        {{"prog", "-SERVICE"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoteSessionSwitch(c.arguments), c.value) << c.arguments.join(' ').toStdString();
}

TEST(SessionDesktopTests, ProcessFacts) {
    EXPECT_FALSE(IsServiceMode());
    EXPECT_EQ(GetOwnProcessId(), uint32_t(::getpid()));
    EXPECT_FALSE(IsWow64System());
    EXPECT_EQ(GetOwnFileVersion().split('.').size(), 4);
}

TEST(SessionDesktopTests, ADesktopWithoutShellIsActiveButHasNoExplorer) {
    XvfbDisplay display;
    ASSERT_TRUE(display.started());
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.name().toLocal8Bit());
    bool explorerRunning = true;
    EXPECT_TRUE(IsInteractiveDesktopActive(explorerRunning));
    EXPECT_FALSE(explorerRunning);

    {
        SpawnedChild sleeper(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("60")},
                             display.name().toLocal8Bit());  // killed when it goes
        ASSERT_TRUE(sleeper.started());
        // Started means forked: the child is "sleep" with that display once it has executed it.
        EXPECT_TRUE(PollUntil([&] { return IsProcessRunningInSession(QStringLiteral("sleep"), uint32_t(display.number()) + 1); },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(30)));
    }
    qputenv("DISPLAY", previous);
}

}  // namespace
