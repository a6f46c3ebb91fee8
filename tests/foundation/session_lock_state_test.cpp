#include "foundation/session_lock_state.h"

#include "tests/support/fake_session_directory.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A top-level window of the given class on a test display.
Window MakeWindow(Display* x, const char* className, bool mapped) {
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
    XClassHint hint{const_cast<char*>("instance"), const_cast<char*>(className)};
    XSetClassHint(x, window, &hint);
    if (mapped)
        XMapWindow(x, window);
    XSync(x, False);
    return window;
}

void SetActiveWindow(Display* x, Window window) {
    const Atom active = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(x, DefaultRootWindow(x), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(x, False);
}

class LockStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FXvfb.started());
        FX = XOpenDisplay(FXvfb.name().toLocal8Bit().constData());
        ASSERT_NE(FX, nullptr);
    }
    void TearDown() override {
        if (FX)
            XCloseDisplay(FX);
    }

    bool lockState(QString& text, const FakeSessionDirectory& sessions) {
        return WF_GetLockState(text, sessions, *IDesktopSession::create(FXvfb.name()), 1);
    }

    XvfbDisplay FXvfb{320, 240};
    Display* FX = nullptr;
};

TEST_F(LockStateTest, AnActiveLockScreenWindowIsFound) {
    const FakeSessionDirectory sessions;
    const struct {
        const char* className;
        bool mapped;
        bool throughWindowManager;  // _NET_ACTIVE_WINDOW rather than the input focus
        bool locked;
        const char* text;
    } cases[] = {
        {"TestLockScreen", true, false, true, "LockScreen_Found"},
        {"TestLockScreen", true, true, true, "LockScreen_Found"},
        {"CredentialDialog", true, true, true, "LockScreen_Found"},
        {"LogonUI", true, false, true, "LockScreen_Found"},
        {"windows.ui.core.corewindow", true, false, true, "LockScreen_Found"},
        {"TestLockScreen", false, true, false, "Default"},  // not viewable
        {"XTerm", true, false, false, "Default"},
        {"xlockmore", true, false, false, "Default"},  // the parts are matched with their case
    };
    for (const auto& c : cases) {
        const Window window = MakeWindow(FX, c.className, c.mapped);
        if (c.throughWindowManager) {
            XSetInputFocus(FX, PointerRoot, RevertToPointerRoot, CurrentTime);
            SetActiveWindow(FX, window);
        } else {
            XDeleteProperty(FX, DefaultRootWindow(FX), XInternAtom(FX, "_NET_ACTIVE_WINDOW", False));
            XSetInputFocus(FX, window, RevertToPointerRoot, CurrentTime);
        }
        XSync(FX, False);
        QString text;
        EXPECT_EQ(lockState(text, sessions), c.locked) << c.className;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.className;
        XDestroyWindow(FX, window);
        XSync(FX, False);
    }
}

TEST_F(LockStateTest, LogindDecidesBeforeTheDisplay) {
    const Window window = MakeWindow(FX, "TestLockScreen", true);
    XSetInputFocus(FX, window, RevertToPointerRoot, CurrentTime);
    XSync(FX, False);
    const struct {
        const char* name;
        LogindSessionState state;
        bool locked;
        const char* text;
    } cases[] = {
        {"inactive session", {true, false, false}, true, "Session_Locked"},
        {"locked hint", {true, true, true}, true, "Winlogon"},
        {"active, not locked", {true, true, false}, true, "LockScreen_Found"},
    };
    for (const auto& c : cases) {
        FakeSessionDirectory sessions;
        sessions.states.insert(1, c.state);
        QString text;
        EXPECT_EQ(lockState(text, sessions), c.locked) << c.name;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.name;
    }
}

TEST(SessionLockStateTest, ADisplayThatDoesNotAnswerBlocksTheInputDesktop) {
    const FakeSessionDirectory sessions;
    QString text;
    EXPECT_TRUE(WF_GetLockState(text, sessions, *IDesktopSession::create(QStringLiteral(":9876")), 9877));
    EXPECT_EQ(text, QStringLiteral("Input_Desktop_Blocked"));
}

TEST(SessionLockStateTest, AnUnlockedDesktopOfTheProcessAnswersFalseWithItsName) {
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", xvfb.name().toLocal8Bit());
    QString text;
    EXPECT_FALSE(GetSessionLockState(text));
    EXPECT_EQ(text, QStringLiteral("Default"));
    qputenv("DISPLAY", saved);
}

}  // namespace
