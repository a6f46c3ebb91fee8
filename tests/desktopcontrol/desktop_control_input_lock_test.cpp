#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/recording_local_input_lock.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

class LocalInputLockSetter : public DesktopControlFixture {
protected:
    void SetUp() override {
        DesktopControlFixture::SetUp();
        RunOnMainThreadAndWait([] {});
        LocalInputBlocker::SetPlatform(&Platform);
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
    }
    void TearDown() override {
        EndComponent(Client);
        LocalInputBlocker::SetPlatform(nullptr);
        DesktopControlFixture::TearDown();
    }
    // Whether the session holds this desktop's keyboard and pointer off now.
    bool LocalInputLocked() const { return Control->Screen().LocalInputLocked(); }
    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    RecordingLocalInputLock Platform;
    std::shared_ptr<TWebRtcClientVcl> Client;
};

TEST_F(LocalInputLockSetter, ALockAskedForWhileNothingStreamsIsRecordedButNotInForce) {
    Control->SetLockLocalInput(true);
    EXPECT_TRUE(Control->LockLocalInput());
    EXPECT_FALSE(LocalInputLocked());
    EXPECT_TRUE(Platform.Calls().isEmpty());
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput not inStreaming ")));
}

TEST_F(LocalInputLockSetter, WhileStreamingTheLockIsInForceUntilUnlockOrStopStreaming) {
    Control->StartStreaming(1);
    ASSERT_TRUE(Control->InStreaming());
    Control->SetLockLocalInput(true);
    EXPECT_TRUE(LocalInputLocked());
    Control->SetLockLocalInput(false);
    EXPECT_FALSE(LocalInputLocked());
    EXPECT_FALSE(Control->LockLocalInput());
    Control->SetLockLocalInput(true);
    Control->StopStreaming();
    EXPECT_FALSE(LocalInputLocked());
    EXPECT_FALSE(Control->LockLocalInput());
    EXPECT_EQ(Platform.Calls(), (QStringList{QStringLiteral("lock :987"), QStringLiteral("unlock"),
                                             QStringLiteral("lock :987"), QStringLiteral("unlock")}));
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput HookInputControl ")));
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput UnHookInputControl ")));
}

TEST_F(LocalInputLockSetter, AnUnlockGoesThroughAlsoWhenTheStreamEndedAnotherWay) {
    Control->StartStreaming(1);
    Control->SetLockLocalInput(true);
    Client->StopStreaming();  // the client stopped by itself; the lock is still in force
    ASSERT_FALSE(Control->InStreaming());
    Control->SetLockLocalInput(false);
    EXPECT_FALSE(LocalInputLocked());
    EXPECT_EQ(Platform.Calls().last(), QStringLiteral("unlock"));
}

TEST_F(LocalInputLockSetter, TheComponentsEndLetsLocalInputPass) {
    Control->StartStreaming(1);
    Control->SetLockLocalInput(true);
    ASSERT_TRUE(LocalInputLocked());
    EndComponent(Client);
    EXPECT_EQ(Platform.Calls().last(), QStringLiteral("unlock"));
}

TEST_F(LocalInputLockSetter, AnotherSessionsEndLeavesThisSessionsLockInForce) {
    Control->StartStreaming(1);
    Control->SetLockLocalInput(true);
    ASSERT_TRUE(LocalInputLocked());
    std::shared_ptr<TZRTCDesktopControl> other =
        TZRTCDesktopControl::Create({.InputInjector = Injector, .DropPathSource = DropPaths});
    EXPECT_FALSE(other->Screen().LocalInputLocked());
    const std::weak_ptr<TZRTCDesktopControl> gone = other;
    other.reset();
    ASSERT_TRUE(PumpUntil([&] { return gone.expired(); }));
    EXPECT_TRUE(LocalInputLocked());
    EXPECT_EQ(Platform.Calls(), QStringList{QStringLiteral("lock :987")});
    Control->SetLockLocalInput(false);
    EXPECT_EQ(Platform.Calls().last(), QStringLiteral("unlock"));
}

// The same with the real lock on a test display: the Xvfb devices read back through XInput 2.
class LocalInputLockOnX : public LocalInputLockSetter {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        LocalInputLockSetter::SetUp();
        LocalInputBlocker::SetPlatform(nullptr);
        X = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        ASSERT_NE(X, nullptr);
        int major = 2, minor = 0;
        XIQueryVersion(X, &major, &minor);
    }
    void TearDown() override {
        if (X)
            XCloseDisplay(X);
        LocalInputLockSetter::TearDown();
    }
    // Each of the Xvfb keyboard and mouse is enabled.
    bool XvfbDevicesEnabled(bool enabled) {
        for (int step = 0; step < 500; ++step) {
            int count = 0, matching = 0;
            XIDeviceInfo* info = XIQueryDevice(X, XIAllDevices, &count);
            for (int i = 0; i < count; ++i) {
                const QString name = QString::fromLocal8Bit(info[i].name);
                if ((name == QStringLiteral("Xvfb keyboard") || name == QStringLiteral("Xvfb mouse")) &&
                    bool(info[i].enabled) == enabled)
                    ++matching;
            }
            XIFreeDeviceInfo(info);
            if (matching == 2)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    XvfbDisplay Xvfb{320, 240};
    ScopedEnvironment OnXvfb{"DISPLAY", Xvfb.name().toStdString()};
    Display* X = nullptr;
};

TEST_F(LocalInputLockOnX, StopStreamingSwitchesTheLocalDevicesBackOn) {
    Control->StartStreaming(1);
    Control->SetLockLocalInput(true);
    EXPECT_TRUE(XvfbDevicesEnabled(false));
    Control->StopStreaming();
    EXPECT_TRUE(XvfbDevicesEnabled(true));
}

}  // namespace
