// What the window does on a display change, on a change of its session and on the "@" key,
// each through its seams: the controllers are told only what changed, the server always; a logon
// or an unlock of a session without a known user reads it again and restarts the link; a logoff
// or the end of the session ends the process; "@" asks for an alias only outside text entries.
// The shadow form covers its owner; the refresh before showing runs on the main thread.

#include "foundation/global_vars.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_pump_until.h"
#include "ui/alias_shortcut.h"
#include "ui/primary_form_widgets.h"
#include "ui/display_change_reaction.h"
#include "ui/primary_form.h"
#include "ui/session_change_reaction.h"
#include "ui/shadow_form.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The lines checked here are debug-mode lines.
struct DebugLogCapture : ProgramLogCapture {
    DebugLogCapture() { GV_DebugMode = true; }
    ~DebugLogCapture() { GV_DebugMode = false; }
};

ZRTCMonitor Monitor(int32_t width, int32_t height, bool primary) {
    ZRTCMonitor monitor;
    monitor.wdith = width;
    monitor.height = height;
    monitor.Primary = primary;
    return monitor;
}

struct DisplaySent {
    QStringList calls;
};

struct DisplayCase {
    const char* name;
    std::vector<ZRTCMonitor> monitors;
    int32_t controllers;
    int32_t reportedWidth, reportedHeight;
    QStringList expectedCalls;
    int32_t storedWidth, storedHeight, storedCount, activeMonitor;
};

class DisplayChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_ScreenWidth = 1920;
        GV_ScreenHeight = 1080;
        GV_num_monitor = 1;
        GV_ActiveMonitor = 0;
        GV_SelectedMonitor = 0;
    }
    void TearDown() override { SetUp(); }

    static QStringList Run(const DisplayCase& test) {
        QStringList calls;
        ReactToDisplayChange(test.reportedWidth, test.reportedHeight,
                             {.monitors = [&] { return test.monitors; },
                              .controllersConnected = [&] { return test.controllers; },
                              .sendMonitorsUpdate =
                                  [&](int32_t active) { calls << QStringLiteral("monitors %1").arg(active); },
                              .sendChangeResolution =
                                  [&](int32_t width, int32_t height) {
                                      calls << QStringLiteral("resolution %1x%2").arg(width).arg(height);
                                  },
                              .updateDisplaySettings = [&] { calls << QStringLiteral("server"); }});
        return calls;
    }
};

TEST_F(DisplayChangeTest, ControllersHearOnlyWhatChangedAndTheServerHearsEveryChange) {
    const DisplayCase cases[] = {
        {"second monitor, primary second, with a controller",
         {Monitor(1920, 1080, false), Monitor(1920, 1080, true)}, 1, 3840, 1080,
         {QStringLiteral("server"), QStringLiteral("monitors 1")}, 1920, 1080, 2, 1},
        {"second monitor without a primary one, with a controller",
         {Monitor(1920, 1080, false), Monitor(1280, 1024, false)}, 2, 1920, 1080,
         {QStringLiteral("server"), QStringLiteral("monitors 0")}, 1920, 1080, 2, 0},
        {"resolution alone, with a controller",
         {Monitor(1280, 720, true)}, 1, 1280, 720,
         {QStringLiteral("server"), QStringLiteral("resolution 1280x720")}, 1280, 720, 1, 0},
        {"resolution without a primary monitor takes the reported size",
         {Monitor(1280, 720, false)}, 1, 1280, 720,
         {QStringLiteral("server"), QStringLiteral("resolution 1280x720")}, 1280, 720, 1, 0},
        {"both, with a controller",
         {Monitor(1280, 720, true), Monitor(1920, 1080, false)}, 1, 3200, 1080,
         {QStringLiteral("server"), QStringLiteral("monitors 0"), QStringLiteral("resolution 1280x720")},
         1280, 720, 2, 0},
        {"both, without controllers: stored values and the server only",
         {Monitor(1280, 720, false), Monitor(1024, 768, true)}, 0, 2304, 768,
         {QStringLiteral("server")}, 1024, 768, 2, 0},
        {"nothing changed", {Monitor(1920, 1080, true)}, 1, 1920, 1080, {}, 1920, 1080, 1, 0},
        {"a display that did not answer changes nothing", {}, 1, 1280, 720, {}, 1920, 1080, 1, 0},
    };
    for (const DisplayCase& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        EXPECT_EQ(Run(test), test.expectedCalls);
        EXPECT_EQ(GV_ScreenWidth.load(), test.storedWidth);
        EXPECT_EQ(GV_ScreenHeight.load(), test.storedHeight);
        EXPECT_EQ(GV_num_monitor.load(), test.storedCount);
        EXPECT_EQ(GV_ActiveMonitor.load(), test.activeMonitor);
    }
}

TEST_F(DisplayChangeTest, AMonitorChangeIsLoggedWithTheNewSizeAndCount) {
    DebugLogCapture log;
    Run({"", {Monitor(1920, 1080, true), Monitor(800, 600, false)}, 1, 2720, 1080, {}, 0, 0, 0, 0});
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.WndProc] - monitorChange 1920x 1080 Monitor count:2")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.WndProc] WM_DISPLAYCHANGE : SendMonitorsUpdate ")));
    EXPECT_FALSE(text.contains(QStringLiteral("SendChangeResolution")));
}

class SessionChangeTest : public ::testing::Test {
protected:
    void TearDown() override {
        GV_SessionUserFound = false;
        GV_AllowRemoveDesktopBackground = false;
    }

    QStringList Run(SessionChange change, int32_t controllers = 0) {
        QStringList calls;
        ReactToSessionChange(change,
                             {.readSessionInfo = [&](bool onLogon) { calls << (onLogon ? "read at logon" : "read"); },
                              .restartSignalling = [&] { calls << QStringLiteral("restart"); },
                              .controllersConnected = [=] { return controllers; },
                              .closePipe = [&] { calls << QStringLiteral("close pipe"); },
                              .endProcess = [&] { calls << QStringLiteral("end"); }});
        return calls;
    }
};

TEST_F(SessionChangeTest, EachChangeActsAsItsRowSays) {
    struct Case {
        SessionChange change;
        bool userKnown;
        QStringList expected;
    };
    const Case cases[] = {
        {SessionChange::Logon, false, {QStringLiteral("read at logon"), QStringLiteral("restart")}},
        {SessionChange::Logon, true, {}},
        {SessionChange::Unlock, false, {QStringLiteral("read"), QStringLiteral("restart")}},
        {SessionChange::Unlock, true, {}},
        {SessionChange::Logoff, true, {QStringLiteral("close pipe"), QStringLiteral("end")}},
        {SessionChange::Terminate, false, {QStringLiteral("close pipe"), QStringLiteral("end")}},
        {SessionChange::Lock, false, {}},
        {SessionChange::RemoteConnect, false, {}},
        {SessionChange::Create, false, {}},
        {SessionChange(2), false, {}},
        {SessionChange(12), false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.change));
        GV_SessionUserFound = test.userKnown;
        EXPECT_EQ(Run(test.change), test.expected);
    }
}

TEST_F(SessionChangeTest, ALogonHidesTheWallpaperOnlyForConnectedControllersWhenAllowed) {
    GV_SessionUserFound = true;
    GV_AllowRemoveDesktopBackground = true;
    {
        DebugLogCapture log;
        Run(SessionChange::Logon, 1);
        const QString text = log.text();
        EXPECT_TRUE(text.contains(QStringLiteral("WM_WTSSESSION_CHANGE : WTS_SESSION_LOGON-> 5")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.HideWallpaper]")) && !text.contains("no hide"))
            << text.toStdString();
    }
    DebugLogCapture log;
    Run(SessionChange::Logon, 0);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPrimaryForm.HideWallpaper] no hide")));
}

TEST_F(SessionChangeTest, AnUnknownUserAtUnlockIsLoggedBeforeTheRestart) {
    DebugLogCapture log;
    Run(SessionChange::Unlock);
    const QString text = log.text();
    const qsizetype unknown = text.indexOf(QStringLiteral("WM_WTSSESSION_CHANGE : session is not authenticated "));
    const qsizetype restart = text.indexOf(QStringLiteral("WM_WTSSESSION_CHANGE :restart socket connection "));
    ASSERT_GE(unknown, 0) << text.toStdString();
    EXPECT_GT(restart, unknown);
    EXPECT_TRUE(text.contains(QStringLiteral("WTS_SESSION_UNLOCK ->8")));
}

class AliasShortcutTest : public ::testing::Test {
protected:
    struct Outcome {
        int asked = 0;
        QStringList lookedUp;
        QStringList connected;
    };

    static bool Press(const QString& text, const QWidget* focus, Outcome& outcome,
                      std::optional<QString> answer = QStringLiteral("office"), QString id = {}) {
        const QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        return HandleAliasShortcut(key, focus,
                                   {.ask =
                                        [&] {
                                            ++outcome.asked;
                                            return answer;
                                        },
                                    .lookUp =
                                        [&](const QString& alias) {
                                            outcome.lookedUp << alias;
                                            return id;
                                        },
                                    .connect = [&](const QString& grouped) { outcome.connected << grouped; }});
    }
};

TEST_F(AliasShortcutTest, TextEntriesKeepTheirAtSign) {
    QLineEdit edit;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    QPlainTextEdit text;
    QSpinBox spin;
    QComboBox editable;
    editable.setEditable(true);
    QComboBox plainBox;
    QPushButton button;
    const struct {
        const QWidget* focus;
        bool textEntry;
    } cases[] = {{&edit, true},     {&text, true},       {&spin, true},    {&editable, true},
                 {&readOnly, false}, {&plainBox, false}, {&button, false}, {nullptr, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.focus ? test.focus->metaObject()->className() : "no focus");
        Outcome outcome;
        EXPECT_EQ(Press(QStringLiteral("@"), test.focus, outcome), !test.textEntry);
        EXPECT_EQ(outcome.asked, test.textEntry ? 0 : 1);
    }
}

TEST_F(AliasShortcutTest, AFoundAliasConnectsToItsGroupedIdentifier) {
    Outcome found;
    EXPECT_TRUE(Press(QStringLiteral("@"), nullptr, found, QStringLiteral("office"), QStringLiteral("123456789")));
    EXPECT_EQ(found.lookedUp, QStringList{QStringLiteral("office")});
    EXPECT_EQ(found.connected, QStringList{QStringLiteral("123 456 789")});

    Outcome unknown;
    EXPECT_TRUE(Press(QStringLiteral("@"), nullptr, unknown, QStringLiteral("nowhere"), QString()));
    EXPECT_TRUE(unknown.connected.isEmpty());

    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        Outcome cancelled;
        EXPECT_TRUE(Press(QStringLiteral("@"), nullptr, cancelled, answer, QStringLiteral("123456789")));
        EXPECT_TRUE(cancelled.lookedUp.isEmpty());
        EXPECT_TRUE(cancelled.connected.isEmpty());
    }

    Outcome otherKey;
    EXPECT_FALSE(Press(QStringLiteral("a"), nullptr, otherKey));
    EXPECT_EQ(otherKey.asked, 0);
}

// The window: "@" typed into its edits stays there; on a button it fills the target and moves
// the focus to the password box.
TEST(PrimaryFormAliasShortcut, TheWindowTypesTheAtSignInEditsAndConnectsElsewhere) {
    TPrimaryForm window;
    int asked = 0;
    WindowEventSeams seams;
    seams.aliasPrompt = [&] {
        ++asked;
        return std::optional<QString>(QStringLiteral("office"));
    };
    seams.aliasLookUp = [](const QString&) { return QStringLiteral("987654321"); };
    window.setWindowEventSeams(std::move(seams));
    window.show();
    QLineEdit& target = *window.widgets().ed_IDTargetHost;
    target.setFocus();
    ASSERT_TRUE(PumpQtUntil([&] { return window.focusWidget() == &target; }, 10s));
    QKeyEvent inEdit(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
    QApplication::sendEvent(&target, &inEdit);
    EXPECT_EQ(target.text(), QStringLiteral("@"));
    EXPECT_EQ(asked, 0);

    QPushButton& button = *window.widgets().BT_connetti;
    button.setFocus();
    ASSERT_TRUE(PumpQtUntil([&] { return window.focusWidget() == &button; }, 10s));
    QKeyEvent onButton(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
    QApplication::sendEvent(&button, &onButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(target.text(), QStringLiteral("987 654 321"));
    EXPECT_EQ(window.focusWidget(), window.widgets().scGPPasswordEdit_HomeConnect);
}

TEST(PrimaryFormCaptionButtons, MinimiseMaximiseAndRestoreAndCloseRunsTheCloseQuery) {
    TPrimaryForm window;
    bool ended = false;
    window.setCloseSeams({.endProcess = [&] { ended = true; }});
    window.show();
    PrimaryFormWidgets& widgets = window.widgets();
    EXPECT_EQ(widgets.MaxButton->toolTip(), QStringLiteral("Maximize"));
    widgets.MaxButton->click();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(widgets.MaxButton->toolTip(), QStringLiteral("Restore down"));
    widgets.MaxButton->click();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(widgets.MaxButton->toolTip(), QStringLiteral("Maximize"));
    widgets.MinButton->click();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    widgets.CloseButton->click();
    EXPECT_TRUE(PumpQtUntil([&] { return ended || !window.isVisible(); }, 10s));
}

TEST(ShadowForm, CoversItsOwnerFramelessAndTranslucentUntilClosed) {
    QWidget popup;
    popup.setGeometry(120, 80, 640, 480);
    popup.show();
    TShadowForm shadow(&popup);
    shadow.show();
    EXPECT_EQ(shadow.geometry(), popup.frameGeometry());
    EXPECT_TRUE(shadow.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(shadow.testAttribute(Qt::WA_TranslucentBackground));
    const QImage picture = shadow.grab().toImage();
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(middle.red(), 0);
    EXPECT_NEAR(middle.alpha(), TShadowForm::kAlpha, 1);
    shadow.Chiudi();
    EXPECT_FALSE(shadow.isVisible());
}

TEST(PrimaryFormShowInformation, AThreadsCallIsQueuedToTheMainThread) {
    GV_IDRemote = QStringLiteral("123456789");
    TPrimaryForm window;
    DebugLogCapture log;
    std::thread caller([&] { window.SetFormInormationforShow(); });
    caller.join();
    EXPECT_FALSE(log.text().contains(QStringLiteral("[SetFormInormationforShow] ID REMOTE")));
    const QString last = QStringLiteral("[SetFormInormationforShow] - Pipe PID: ");
    ASSERT_TRUE(PumpQtUntil([&] { return log.text().contains(last); }, 10s))
        << log.text().toStdString();
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[SetFormInormationforShow] ID REMOTE : 123456789")));
    EXPECT_EQ(text.count(QStringLiteral("[================================]")), 2);
    GV_IDRemote = QString();
}

}  // namespace
