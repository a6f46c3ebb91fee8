// The viewer's writers over a real client on the fake library: the exact bytes each leaves on its
// channel ('3' desktop events, '0' texts, '4'/'9'/'C' clipboard, '5' chat), the conditions that
// silence them, and the two clipboard encodings a current host reads.

#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/received_peer_bytes.h"
#include "foundation/pack_conversions.h"
#include "foundation/wire_path.h"
#include "foundation/xor_hex_scrambler.h"
#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/null_desktop_control.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kHost = QStringLiteral("123456789");
const TViewerKeyboardLayout kUs{QStringLiteral("US"), QStringLiteral("00000409")};

class AndroidCountingControl final : public NullDesktopControl {
public:
    QStringList Calls;
    QString GetID() override { return QStringLiteral("555000111"); }
    QString GetPassword() override { return QStringLiteral("pw4"); }
    void SendRotateScreen(const TPeerRef&) override { Calls << QStringLiteral("rotate"); }
    void SendHomeToDevice(const TPeerRef&) override { Calls << QStringLiteral("home"); }
};

class ViewerInputTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        ASSERT_TRUE(NoSettings.isValid());
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, NoSettings.filePath(QStringLiteral("SConf.ini")));
        Viewer->SetIdRemoteHost(kHost);
        Viewer->SetHostPC(THostPC{._device = QStringLiteral("PC")});
        Viewer->SetKeyboardLayoutSource([] { return kUs; });
        Viewer->SetDesktopControl(Control);
        Viewer->SetDesktop(1920, 1080);
        Peer = AddPeer(kHost);
        Viewer->SetPeer(Peer);
        SetPeerStatus(pcCONNECTED);
        Rtc->ClearJournal();
    }
    void TearDown() override {
        Viewer.reset();
        FakeRtcClientFixture::TearDown();
    }
    void SetPeerStatus(TPeerConnectionStatus Status) {
        Peer->UpdateInfo([Status](TPeerInfo& info) { info.ConnectionStatus = Status; });
    }
    void SetPeerVersion(int32_t Version) {
        Peer->UpdateInfo([Version](TPeerInfo& info) { info.FullversionRemote = Version; });
    }
    // Everything sent since the last call, each message as its text (tag first), once the input
    // and the requests asked so far have left.
    std::vector<std::string> Sent() {
        EXPECT_TRUE(Viewer->FlushInput(std::chrono::seconds(20)));
        EXPECT_TRUE(Viewer->Session().FlushRequests(std::chrono::seconds(20)));
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        Rtc->ClearJournal();
        return messages;
    }
    std::vector<std::string> SentOn(rtc_handle Channel) {
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            if (sent.Channel == Channel)
                messages.push_back(sent.Data);
        return messages;
    }

    QTemporaryDir NoSettings;
    std::shared_ptr<AndroidCountingControl> Control = std::make_shared<AndroidCountingControl>();
    std::unique_ptr<TZRTCWinViewer> Viewer;
    std::shared_ptr<TPeer> Peer;
};

std::string Utf8(const QString& Text) { return Text.toStdString(); }

struct WriterRow {
    const char* name;
    std::function<void(TZRTCWinViewer&)> act;
    QString expected;   // the text after the channel's tag
    char tag = '3';     // '3' desktop event, '0' direct or secured text
    bool input = true;  // silenced on a view-only viewer
};

std::vector<WriterRow> WriterRows() {
    const TShiftState none;
    return {
        {"Shift down", [=](TZRTCWinViewer& v) { v.KeyDown_(16, none, QStringLiteral("x")); }, "|Key|Down|16||US|"},
        {"a up, character as UTF-8", [=](TZRTCWinViewer& v) { v.KeyUp_(65, none, QStringLiteral("ä")); },
         "|Key|Up|65|ä|US|"},
        {"a on us", [](TZRTCWinViewer& v) { v.KeyDownSTD(65, QStringLiteral("a")); }, "|KeySTD|Down|65|a|00000409"},
        {"space", [](TZRTCWinViewer& v) { v.KeyDownSTD(32, QStringLiteral(" ")); }, "|KeySPE|Down|32| |00000409"},
        {"dead key", [](TZRTCWinViewer& v) { v.KeyDownSTD(221, QString()); }, "|KeyLNG|Down|221|00000409"},
        {"pipe key", [](TZRTCWinViewer& v) { v.KeyDownSTD(220, QStringLiteral("|")); }, "|PipeDown|220|00000409"},
        {"pipe key up", [](TZRTCWinViewer& v) { v.KeyUpSTD(220, QStringLiteral("|")); }, "|PipeUp|220|00000409"},
        {"system key", [](TZRTCWinViewer& v) { v.KeyDownSYS(9); }, "|KeySYS|Down|9|00000409"},
        {"system key up", [](TZRTCWinViewer& v) { v.KeyUpSYS(9); }, "|KeySYS|Up|9|00000409"},
        {"space up", [](TZRTCWinViewer& v) { v.KeyUpSTD(32, QStringLiteral(" ")); }, "|KeySPE|Up|32| |00000409"},
        {"dead key up", [](TZRTCWinViewer& v) { v.KeyUpSTD(221, QString()); }, "|KeyLNG|Up|221|00000409"},
        {"modifier up by name", [](TZRTCWinViewer& v) { v.KeySysUp(TSystemButton::SYB_SHIFT); }, "|Key|UPSB|SHIFT|"},
        {"press with Alt and Shift",
         [](TZRTCWinViewer& v) {
             v.SYS_Key_Action(TSystemButton::SYB_ALT, true);
             v.SYS_Key_Action(TSystemButton::SYB_SHIFT, true);
             v.KeyPress(QChar(u'x'));
         },
         "|Key|PressU|x0101US"},
        {"wheel with Shift",
         [](TZRTCWinViewer& v) {
             v.SYS_Key_Action(TSystemButton::SYB_SHIFT, true);
             v.SendMouseWheel(-3, 4, 120);
         },
         "|Mouse|Wheel|-3|4|120|1920|1080|0|0|1"},
        {"release Alt only", [](TZRTCWinViewer& v) { v.ReleaseKeys(false, true, false); }, "|ResetKey|1|0|1|"},
        {"press pipe", [](TZRTCWinViewer& v) { v.KeyPress(QChar(u'|')); }, "|Key|PressS||"},
        {"press scan code", [](TZRTCWinViewer& v) { v.KeyPress(uint32_t(0x1E)); }, "|Key|PressUI|30|0|0|0|0|US"},
        {"up by code", [](TZRTCWinViewer& v) { v.KeyUpEx(30); }, "|Key|UpEx|30||"},
        {"modifier by name", [](TZRTCWinViewer& v) { v.KeySysDown(TSystemButton::SYB_CTRL); }, "|Key|DWSB|CTRL|"},
        {"release Ctrl and Shift", [](TZRTCWinViewer& v) { v.ReleaseKeys(true, false, true); }, "|ResetKey|0|1|0|"},
        {"move with Ctrl",
         [](TZRTCWinViewer& v) {
             v.SYS_Key_Action(TSystemButton::SYB_CTRL, true);
             v.SendMouseMove(100, 200);
         },
         "|Mouse|Move|100|200|1920|1080|0|1|0"},
        {"right button down", [=](TZRTCWinViewer& v) { v.SendMouseDown(TMouseButton::Right, none, 5, 6); },
         "|Mouse|Down|5|6|Right|1920|1080|0|0|0"},
        {"wheel", [](TZRTCWinViewer& v) { v.SendMouseWheel(1, 2, -120); }, "|Mouse|Wheel|1|2|-120|1920|1080|0|0|0"},
        {"double click", [](TZRTCWinViewer& v) { v.SendDoubleClick(); }, "|Mouse|DBLClick|"},
        {"Ctrl Alt Del", [](TZRTCWinViewer& v) { v.SendCtrlAltCanc(); }, "|SpecialKey|CTRLATLCANC|"},
        {"show desktop", [](TZRTCWinViewer& v) { v.SendViewDesktop(); }, "|SpecialKey|ShowDesktop|"},
        {"release special keys", [](TZRTCWinViewer& v) { v.SendReleaseAllSpecialKey(); }, "|RelSpecialKey|"},
        {"monitor", [](TZRTCWinViewer& v) { v.RequestChangetActiveMonitor(2); }, "|ChangeActiveMonitor|2|", '0', false},
        {"quality", [](TZRTCWinViewer& v) { v.SendChangeVideoQuality(VQ_Ultra); }, "|CVQuality|VQ_Ultra|", '0', false},
        {"privacy on",
         [](TZRTCWinViewer& v) { v.SetPrivacyMode(true, QStringLiteral("Busy"), QStringLiteral("T")); },
         "|CRBlScr|1|Busy|T|", '0', false},
        {"privacy state", [](TZRTCWinViewer& v) { v.GetPrivacyModeStatus(); }, "|CRBlScr|2|", '0', false},
        {"resolution",
         [](TZRTCWinViewer& v) { v.ChangeScreenResolution({QStringLiteral("7"), QStringLiteral("1280x720")}); },
         "|CHSRes|7|1280x720|0|", '0', false},
        {"reboot", [](TZRTCWinViewer& v) { v.SendRebootPC(); }, "|Exec|CRebPC|", '0', false},
        {"clipboard request", [](TZRTCWinViewer& v) { v.GetClipBoard(); }, "|GetClip|", '0', false},
        {"host info", [](TZRTCWinViewer& v) { v.RequestHostInfo(); }, "|RHostInfo|", '0', false},
        {"paste", [](TZRTCWinViewer& v) { v.SendDoPaste(); }, "|DOSPEPASTE|", '0', true},
        {"right button up", [=](TZRTCWinViewer& v) { v.SendMouseUp(TMouseButton::Right, none, 5, 6); },
         "|Mouse|Up|5|6|Right|1920|1080|0|0|0"},
        {"mouse trap", [](TZRTCWinViewer& v) { v.TrapMouseClickPath(QPoint(3, -4)); }, "|MouseTrap|3|-4|"},
        {"Win Tab", [](TZRTCWinViewer& v) { v.SendWinTab(); }, "|SpecialKey|WINTAB|"},
        {"lock desktop", [](TZRTCWinViewer& v) { v.SendLockDesktop(); }, "|SpecialKey|Lock|"},
        {"update", [](TZRTCWinViewer& v) { v.SendAutoUpdate(); }, "|Exec|CAutoUpdate|", '0', false},
        {"restart", [](TZRTCWinViewer& v) { v.SendRebootRemote(); }, "|Exec|CReboot|", '0', false},
        {"clipboard read", [](TZRTCWinViewer& v) { v.SendReadClipbrdSignal(); }, "|RECBR|", '0', false},
        {"freeze", [](TZRTCWinViewer& v) { v.SendYouAreFreezed(); }, "|UAreFreezed|", '0', false},
        {"desktop state", [](TZRTCWinViewer& v) { v.QueryGUIStatus(); }, "|QGUIS|", '0', false},
        {"monitor modes", [](TZRTCWinViewer& v) { v.RequestMonitorResolutions(); }, "|RMonRes|", '0', false},
        {"screen info", [](TZRTCWinViewer& v) { v.RequestInfoMonitor(); }, "|Req|Screen|", '0', false},
        {"rights", [](TZRTCWinViewer& v) { v.RequestControlRights(); }, "|RERIGHTS|", '0', false},
        {"privacy off", [](TZRTCWinViewer& v) { v.SetPrivacyMode(false, QString(), QString()); }, "|CRBlScr|0|", '0',
         false},
    };
}

TEST_F(ViewerInputTest, EachWriterSendsItsExactTextAndAViewOnlyViewerNoInput) {
    for (const bool viewOnly : {false, true}) {
        Viewer->Panel()->SetOnlyVieving(viewOnly);
        for (const WriterRow& row : WriterRows()) {
            SCOPED_TRACE(std::string(row.name) + (viewOnly ? " (view only)" : ""));
            Viewer->Reset_SYS_Key();
            row.act(*Viewer);
            const std::vector<std::string> sent = Sent();
            if (viewOnly && row.input) {
                EXPECT_TRUE(sent.empty());
                continue;
            }
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], row.tag + Utf8(row.expected));
        }
    }
}

TEST_F(ViewerInputTest, KeyPressCarriesTheModifiersAndClearsWin) {
    Viewer->SYS_Key_Action(TSystemButton::SYB_WIN, true);
    Viewer->KeyPress(QChar(u'é'));
    EXPECT_EQ(Sent(), std::vector<std::string>{"3" + Utf8(QStringLiteral("|Key|PressU|é1000US"))});
    EXPECT_FALSE(Viewer->WINDown());
}

TEST_F(ViewerInputTest, AltCodeDigitsTypeTheirCharacterAndOthersNothing) {
    const struct {
        const char* digits;
        std::vector<std::string> sent;
    } rows[] = {
        {"0233", {"3" + Utf8(QStringLiteral("|Key|PressU|é0100US"))}},
        {"65601", {"3|Key|PressU|A0100US"}},  // only the low 16 bits count
        {"65536", {}},
        {"12a", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.digits);
        Viewer->SYS_Key_Action(TSystemButton::SYB_ALT, true);
        Viewer->ResetKeyPressedWithAlt();
        for (const char digit : std::string(row.digits))
            Viewer->AddCharToKeyPressedWithAlt(QChar(digit));
        Viewer->SendKeyCodePressed();
        EXPECT_EQ(Sent(), row.sent);
    }
}

TEST_F(ViewerInputTest, InputNeedsAConnectedPeerAndGivesUpOnAClosedConnection) {
    SetPeerStatus(pcCONNECTING);
    Viewer->SendMouseMove(1, 1);
    Viewer->KeyDownSTD(65, QStringLiteral("a"));
    EXPECT_TRUE(Sent().empty());
    Viewer->SendDoubleClick();  // a held peer is enough
    EXPECT_EQ(Sent().size(), 1u);

    // A refused send is retried off the window's thread while the connection lasts, in order with
    // what follows it, and dropped once the connection is closed.
    SetPeerStatus(pcCONNECTED);
    {
        std::lock_guard lock(Rtc->Lock);
        Rtc->RefuseSends = 2;
    }
    QByteArray pack("|Mouse|DBLClick|");
    EXPECT_TRUE(Viewer->SendDesktopEvent(pack));
    EXPECT_TRUE(pack.isEmpty());
    Viewer->SendMouseWheel(1, 2, 120);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"3|Mouse|DBLClick|", "3|Mouse|Wheel|1|2|120|1920|1080|0|0|0"}));
    SetPeerStatus(pcCLOSED);
    {
        std::lock_guard lock(Rtc->Lock);
        Rtc->AcceptSends = false;
    }
    pack = "|Mouse|DBLClick|";
    Viewer->SendDesktopEvent(pack);
    EXPECT_TRUE(pack.isEmpty());
    EXPECT_TRUE(Sent().empty());
    // Without a peer nothing is queued.
    Viewer->SetPeer(nullptr);
    pack = "|Mouse|DBLClick|";
    EXPECT_FALSE(Viewer->SendDesktopEvent(pack));
}

TEST_F(ViewerInputTest, TheCurrentMonitorAndANoneQualitySendNothing) {
    Viewer->SetActiveMonitor(1);
    Sent();
    Viewer->RequestChangetActiveMonitor(1);
    Viewer->SendChangeVideoQuality(VQ_NONE);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ViewerInputTest, TheInvitationTokenHoldsTheExpiryTheOwnIdAndPassword) {
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(3600);
    Viewer->SendRevConnection();
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const QString prefix = QStringLiteral("0|Exec|CInvCon|");
    const QString text = QString::fromStdString(sent[0]);
    ASSERT_TRUE(text.startsWith(prefix));
    const QString plain = DecryptXorHex(text.mid(prefix.size()));
    ASSERT_EQ(plain.size(), 14 + 9 + 3);
    EXPECT_TRUE(plain.endsWith(QStringLiteral("555000111pw4")));
    const QDateTime expiry = QDateTime::fromString(plain.left(14), QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(expiry.isValid());
    const QDateTime expiryUtc(expiry.date(), expiry.time(), Qt::UTC);
    EXPECT_LE(std::abs(expiryUtc.secsTo(before)), 5);
}

TEST_F(ViewerInputTest, AndroidCommandsReachTheComponentOnlyForAnAndroidHost) {
    Viewer->SendRotateScreenToDevice();
    EXPECT_TRUE(Control->Calls.isEmpty());
    Viewer->SetHostPC(THostPC{._device = QStringLiteral("ADR")});
    Viewer->SendRotateScreenToDevice();
    Viewer->SendHomeToDevice();
    EXPECT_EQ(Control->Calls, (QStringList{QStringLiteral("rotate"), QStringLiteral("home")}));
}

TEST_F(ViewerInputTest, ChatGoesAsUtf8) {
    Viewer->SendChatMessage(QStringLiteral("Grüße"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"5" + Utf8(QStringLiteral("Grüße"))});
}

// The host decodes what the viewer sends with the readers it uses for every peer's bytes.
TEST_F(ViewerInputTest, ClipboardTextReachesHostsOfEveryVersionIntact) {
    const QString text = QStringLiteral("Grüße 😀");
    const struct {
        int32_t version;
        char tag;
    } rows[] = {{40301001, '4'}, {40504004, '4'}, {40504005, 'C'}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        SetPeerVersion(row.version);
        QApplication::clipboard()->setText(text);
        Viewer->SendClipBoard();
        const std::vector<std::string> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0][0], row.tag);
        const QByteArray payload = QByteArray::fromStdString(sent[0]).mid(1);
        if (row.tag == '4') {
            EXPECT_EQ(DecodeClipboardText(payload, row.version), text);
        } else {
            // 'C', 0x00, then "E" in UTF-16LE marks the last piece, then the text in UTF-16LE.
            ASSERT_TRUE(payload.startsWith(QByteArray("\0E\0", 3)));
            EXPECT_EQ(DecodeUtf16Le(payload.mid(3)), text);
        }
    }
}

TEST_F(ViewerInputTest, AFileListMarksFoldersAndEndsWithTwoNuls) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Ordner ü"));
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(file).open(QIODevice::WriteOnly);
    Viewer->SendClipBoard(QStringList{folder, file});
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0][0], '9');
    const QString expected =
        QLatin1Char('.') + LocalPathToWire(folder) + QChar(0) + LocalPathToWire(file) + QChar(0) + QChar(0);
    EXPECT_EQ(DecodeUtf16Le(QByteArray::fromStdString(sent[0]).mid(1)), expected);
}

}  // namespace
