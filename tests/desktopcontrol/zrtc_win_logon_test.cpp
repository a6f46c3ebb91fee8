#include "desktopcontrol/zrtc_win_logon.h"

#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/session_lock_state.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_session_directory.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/xvfb_display.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

class WinLogonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(NoSockets.isValid());
        DesktopAttachment::SetXSocketFolder(NoSockets.path());
    }
    void TearDown() override { DesktopAttachment::SetXSocketFolder(QString()); }
    XvfbDisplay Xvfb{320, 240};
    ScopedEnvironment OnXvfb{"DISPLAY", Xvfb.name().toStdString()};
    QTemporaryDir NoSockets;
};

TEST_F(WinLogonTest, TheLockStateIsTheSystemTestsAnswer) {
    const struct {
        const char* name;
        std::optional<LogindSessionState> state;
        bool locked;
        const char* reason;
    } cases[] = {
        {"inactive session", LogindSessionState{true, false, false}, true, "Session_Locked"},
        {"locked hint", LogindSessionState{true, true, true}, true, "Winlogon"},
        {"active", LogindSessionState{true, true, false}, false, "Default"},
        {"unknown to logind", std::nullopt, false, "Default"},
    };
    for (const auto& c : cases) {
        FakeSessionDirectory sessions;
        if (c.state)
            sessions.states.insert(uint32_t(Xvfb.number() + 1), *c.state);
        QString reason, expected;
        EXPECT_EQ(ZRTCWinLogon::GetSessionLockState(reason, &sessions), c.locked) << c.name;
        EXPECT_EQ(reason, QString::fromLatin1(c.reason)) << c.name;
        WF_GetLockState(expected, sessions, *IDesktopSession::create(Xvfb.name()), uint32_t(Xvfb.number() + 1));
        EXPECT_EQ(reason, expected) << c.name;
    }
}

TEST_F(WinLogonTest, ADisplayThatCannotBeOpenedBlocksTheInputDesktop) {
    const ScopedEnvironment gone{"DISPLAY", std::string(":9876")};
    const FakeSessionDirectory sessions;
    QString reason;
    std::thread([&] { EXPECT_TRUE(ZRTCWinLogon::GetSessionLockState(reason, &sessions)); }).join();
    EXPECT_EQ(reason, QStringLiteral("Input_Desktop_Blocked"));
}

TEST_F(WinLogonTest, AnAttachedThreadInjectsOnTheSessionsDisplay) {
    XInputProbe probe(Xvfb.name(), 320, 240);
    ASSERT_TRUE(probe.opened());
    std::thread([] {
        ZRTCWinLogon::AttachToInputDesktop();
        EXPECT_EQ(DesktopAttachment::ThreadDisplayName(), qEnvironmentVariable("DISPLAY"));
        TZRTCDesktopEvents::Shared()->DE_MouseMoveEx(77, 66, {});
    }).join();
    EXPECT_TRUE(probe.WaitFor([](const std::vector<XProbeEvent>& events) {
        return !events.empty() && events.back().RootX == 77 && events.back().RootY == 66;
    }));
}

}  // namespace
