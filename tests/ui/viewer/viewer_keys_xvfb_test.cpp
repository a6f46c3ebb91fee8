// Keys typed into a viewer window on a real X server (xdotool through XTEST) under the us and de
// layouts, and the desktop-event texts the viewer writes for them. Runs on its own Xvfb (the
// "_on_xvfb" test); offscreen, key events carry no keysym and the test has nothing to check.

#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/x_command.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QString kHost = QStringLiteral("123456789");

class ViewerKeysOnXTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform (the _on_xvfb run)";
        FakeRtcClientFixture::SetUp();
        ASSERT_TRUE(NoSettings.isValid());
        Display = qEnvironmentVariable("DISPLAY");
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, NoSettings.filePath(QStringLiteral("SConf.ini")));
        Viewer->SetIdRemoteHost(kHost);
        Peer = AddPeer(kHost);
        Viewer->SetPeer(Peer);
        Peer->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        Viewer->resize(400, 300);
        Viewer->show();
        Viewer->activateWindow();
        Viewer->setFocus();
        ASSERT_TRUE(Pump([&] { return QApplication::focusWidget() == Viewer.get(); }));
    }
    void TearDown() override {
        Viewer.reset();
        if (Rtc)
            FakeRtcClientFixture::TearDown();
    }
    bool Pump(const std::function<bool()>& Done) {
        QDeadlineTimer deadline(20000);
        while (!Done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return Done();
    }
    QStringList Events() {
        QStringList texts;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            if (!sent.Data.empty() && sent.Data[0] == '3')
                texts << QString::fromStdString(sent.Data.substr(1));
        return texts;
    }
    // Types the keys and waits until the texts of the last key's release arrived.
    QStringList Type(const QString& Keys) { return Xdotool({QStringLiteral("key"), Keys}); }
    // Runs xdotool with the arguments and waits, as Type does.
    QStringList Xdotool(const QStringList& Arguments) {
        Rtc->ClearJournal();
        EXPECT_TRUE(RunXCommand(Display, QStringLiteral("xdotool"), Arguments));
        // Every key goes down and up: wait for as many "Up" texts as "Down" ones, at least one.
        Pump([&] {
            const QStringList texts = Events();
            const auto downs = texts.filter(QStringLiteral("Down|")).size();
            const auto ups = texts.filter(QStringLiteral("Up|")).size();
            return downs > 0 && ups >= downs;
        });
        return Events();
    }

    void UseLayout(const char* Layout) {
        ASSERT_TRUE(RunXCommand(Display, QStringLiteral("setxkbmap"), {QString::fromLatin1(Layout)}));
        const QString id = QLatin1String(Layout) == QLatin1String("us") ? QStringLiteral("00000409") : QStringLiteral("00000407");
        ASSERT_TRUE(Pump([&] { return Viewer->KeyboardLayout().Id == id; }));
    }

    QTemporaryDir NoSettings;
    QString Display;
    std::unique_ptr<TZRTCWinViewer> Viewer;
    std::shared_ptr<TPeer> Peer;
};

TEST_F(ViewerKeysOnXTest, TypedKeysGiveTheWritersTextsUnderUsAndDe) {
    const struct {
        const char* layout;
        const char* keys;
        const char* expected;  // one of the texts sent for the keys; a pattern when it starts with "^"
    } rows[] = {
        {"us", "a", "|KeySTD|Down|65|a|00000409"},
        {"us", "space", "|KeySPE|Down|32| |00000409"},
        {"us", "Shift_L", "|Key|Down|16||US|"},
        {"us", "bar", "|PipeDown|220|00000409"},
        {"us", "1", "|KeySTD|Up|49|1|00000409"},
        {"us", "F5", "|KeyLNG|Down|116|00000409"},
        {"de", "a", "|KeySTD|Down|65|a|00000407"},
        {"de", "y", "|KeySTD|Down|89|y|00000407"},
        {"de", "odiaeresis", "|KeySPE|Down|186|ö|00000407"},
        // A dead key types no character; which key xdotool presses for it is its own choice.
        {"de", "dead_circumflex", "^\\|KeyLNG\\|Down\\|\\d+\\|00000407$"},
        {"de", "bar", "|PipeDown|226|00000407"},
    };
    QString active;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " " + row.keys);
        if (active != QLatin1String(row.layout)) {
            ASSERT_TRUE(RunXCommand(Display, QStringLiteral("setxkbmap"), {QString::fromLatin1(row.layout)}));
            active = QString::fromLatin1(row.layout);
            ASSERT_TRUE(Pump([&] { return Viewer->KeyboardLayout().Id == (active == "us" ? "00000409" : "00000407"); }));
        }
        const QStringList texts = Type(QString::fromLatin1(row.keys));
        const QString expected = QString::fromUtf8(row.expected);
        const bool found = expected.startsWith(QLatin1Char('^'))
                               ? texts.indexOf(QRegularExpression(expected)) >= 0
                               : texts.contains(expected);
        EXPECT_TRUE(found) << texts.join(QLatin1Char(' ')).toStdString();
    }
}

// AltGr is the right Alt (a host of the same layout reaches its third level with it), and a key's
// release carries the character its press carried, whichever key the user lets go of first.
TEST_F(ViewerKeysOnXTest, AltGrIsTheRightAltAndAKeysReleaseNamesTheCharacterOfItsPress) {
    UseLayout("de");
    const QStringList altGrFirst =
        Xdotool(QString("keydown ISO_Level3_Shift keydown q keyup ISO_Level3_Shift keyup q").split(' '));
    EXPECT_EQ(altGrFirst, QStringList({"|Key|Down|165||GR|", "|KeySTD|Down|81|@|00000407", "|Key|Up|165||GR|",
                                        "|KeySTD|Up|81|@|00000407"}));
    const QStringList shiftFirst = Xdotool(QString("keydown Shift_L keydown 1 keyup Shift_L keyup 1").split(' '));
    EXPECT_EQ(shiftFirst, QStringList({"|Key|Down|16||GR|", "|KeySTD|Down|49|!|00000407", "|Key|Up|16||GR|",
                                        "|KeySTD|Up|49|!|00000407"}));
}

// Keys held while the window loses the keyboard go up on the host: their own releases go to the
// window that has it then.
TEST_F(ViewerKeysOnXTest, KeysHeldWhenTheWindowLosesTheKeyboardAreReleased) {
    UseLayout("us");
    Rtc->ClearJournal();
    ASSERT_TRUE(RunXCommand(Display, QStringLiteral("xdotool"), QString("keydown Shift_L keydown a").split(' ')));
    ASSERT_TRUE(Pump([&] { return Events().size() >= 2; }));
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    other.setFocus();
    ASSERT_TRUE(Pump([&] { return Events().size() >= 4; }));
    EXPECT_EQ(Events(), QStringList({"|Key|Down|16||US|", "|KeySTD|Down|65|A|00000409", "|Key|Up|16||US|",
                                   "|KeySTD|Up|65|A|00000409"}));
    EXPECT_FALSE(Viewer->ShiftDown());
    ASSERT_TRUE(RunXCommand(Display, QStringLiteral("xdotool"), QString("keyup a keyup Shift_L").split(' ')));
}

}  // namespace
