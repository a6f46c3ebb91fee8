// The invitations this computer sends, read back as the receiver reads them, and the main
// window's invitation controls (Ctrl+I, the badge).

#include "foundation/global_vars.h"
#include "foundation/text_digests.h"
#include "server/connection_codes.h"
#include "server/invitation_senders.h"
#include "server/invitation_shortcuts.h"
#include "server/peer_message_reader.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

const QString kOwnId = QStringLiteral("111222333");
const QString kPassword = QStringLiteral("pw-1234");

class RecordingHub final : public IRemoteMainForm {
public:
    void SendToSocketServer(const QString& msg) override { Frames << msg; }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect) override { return true; }
    QStringList Frames;
};

class RecordingInvitationWindow final : public IInvitationWindow {
public:
    void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) override {
        Calls << QStringLiteral("disconnect %1 %2").arg(controllerId).arg(int(reason));
    }
    void trayBalloon(const QString& title, const QString& text) override { Calls << QStringLiteral("balloon ") + title + u'|' + text; }
    bool AskNotice(const QString& text) override {
        Calls << QStringLiteral("notice ") + text;
        return Yes;
    }
    QStringList Calls;
    bool Yes = true;
};

class InvitationSendersTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_IDRemote = kOwnId;
        GV_HostPassword = kPassword;
    }
    void TearDown() override {
        GV_IDRemote = QString();
        GV_HostPassword = QString();
    }

    // The frame as the receiving relay reads it.
    static ReceivedPeerMessage Received(const QString& frame) {
        const std::optional<ReceivedPeerMessage> message = ReadPeerMessage(frame);
        EXPECT_TRUE(message.has_value()) << frame.toStdString();
        return message.value_or(ReceivedPeerMessage{});
    }
    static QString To(const ReceivedPeerMessage& message) { return message.frame.text("to"); }

    ManualClock Clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC)};
    RecordingHub Hub;
};

TEST_F(InvitationSendersTest, AConnectBackInvitationCarriesThePasswordForAnHour) {
    SendInviteToConnect(Hub, QStringLiteral("987654321"));
    ProgramLogCapture log;
    GV_DebugMode = true;
    SendInviteToConnect2(Hub, QStringLiteral("987654321"));
    GV_DebugMode = false;
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPrimaryForm.SendInviteToConnect2] Send to server INVITE to 987654321")));
    ASSERT_EQ(Hub.Frames.size(), 2);
    EXPECT_EQ(Hub.Frames[0], Hub.Frames[1]) << "the twins write the same frame";

    const ReceivedPeerMessage message = Received(Hub.Frames[0]);
    EXPECT_EQ(message.type, QStringLiteral("invite"));
    EXPECT_EQ(message.from, kOwnId);
    EXPECT_EQ(To(message), QStringLiteral("987654321"));
    ASSERT_EQ(message.payload.size(), 1u);
    const QString code = PayloadText(message, "code");
    EXPECT_EQ(DecodeCode(code, CodeCoding::XorHex), QStringLiteral("20260315110000") + kOwnId + kPassword);
}

TEST_F(InvitationSendersTest, ASessionInvitationStopsAtTheFirstEntryThatIsNoIdentifier) {
    SessionInvitationRequest request{.tslIdDest = {QStringLiteral("123 456 789"), QStringLiteral("12345")},
                                     .UnitToInc = CT_TimeUnit::hours,
                                     .ValueToInc = 2,
                                     .note = QStringLiteral("Ciao, \u00e8 ora / \"adesso\""),
                                     .AllowFileSharing = true,
                                     .ShareClipboard = true};
    EXPECT_FALSE(SendInviteToSession(Hub, request));
    ASSERT_EQ(Hub.Frames.size(), 1) << "what was sent stays sent";
    const ReceivedPeerMessage message = Received(Hub.Frames[0]);
    EXPECT_EQ(message.type, QStringLiteral("session_invite"));
    EXPECT_EQ(To(message), QStringLiteral("123456789"));
    EXPECT_EQ(DecodeCode(PayloadText(message, "code"), CodeCoding::Encrypted),
              QStringLiteral("20260315120000") + kOwnId + GetSHA256Hex(kPassword))
        << "the digest travels, never the password";
    EXPECT_EQ(PayloadText(message, "note"), request.note);
    EXPECT_EQ(PayloadText(message, "AllowFileSharing"), QStringLiteral("1"));
    EXPECT_EQ(PayloadText(message, "AllowOnlyVieving"), QStringLiteral("0"));
    EXPECT_EQ(PayloadText(message, "ShareClipboard"), QStringLiteral("1"));
    EXPECT_EQ(PayloadText(message, "NeedApprovation"), QStringLiteral("0"));

    Hub.Frames.clear();
    request.tslIdDest = {QStringLiteral("12345"), QStringLiteral("123456789")};
    EXPECT_FALSE(SendInviteToSession(Hub, request));
    EXPECT_TRUE(Hub.Frames.isEmpty());

    for (const char* entry : {"-12345678", "1234567890", "12345678x", ""}) {
        request.tslIdDest = {QString::fromLatin1(entry)};
        EXPECT_FALSE(SendInviteToSession(Hub, request)) << entry;
    }
    EXPECT_TRUE(Hub.Frames.isEmpty());

    request.tslIdDest = {QStringLiteral("123456789"), QStringLiteral(" 987 654 321 ")};
    EXPECT_TRUE(SendInviteToSession(Hub, request));
    ASSERT_EQ(Hub.Frames.size(), 2);
    EXPECT_EQ(To(Received(Hub.Frames[1])), QStringLiteral("987654321"));
    EXPECT_EQ(PayloadText(Received(Hub.Frames[0]), "code"), PayloadText(Received(Hub.Frames[1]), "code")) << "one code for all";
}

TEST_F(InvitationSendersTest, CtrlIInvitesATypedIdentifierOnlyAfterYes) {
    RecordingInvitationWindow window;
    EXPECT_TRUE(InviteFromIdBox(QStringLiteral(" 987 654321 "), window, Hub));
    EXPECT_EQ(window.Calls, QStringList{QStringLiteral("notice Are you sure you want to invite 987 654 321 ?")});
    ASSERT_EQ(Hub.Frames.size(), 1);
    EXPECT_EQ(To(Received(Hub.Frames[0])), QStringLiteral("987654321"));

    window.Yes = false;
    EXPECT_FALSE(InviteFromIdBox(QStringLiteral("987654321"), window, Hub));
    EXPECT_EQ(window.Calls.size(), 2);
    for (const char* text : {"98765432", "abc", "", "1F0A33C5"}) {
        window.Yes = true;
        EXPECT_FALSE(InviteFromIdBox(QString::fromLatin1(text), window, Hub)) << text;
    }
    EXPECT_EQ(window.Calls.size(), 2) << "no question without an identifier";
    EXPECT_EQ(Hub.Frames.size(), 1);
}

TEST(InviteBadgeTest, TheBadgeShowsACountAndHidesWithoutOne) {
    struct Case {
        int count;
        bool visible;
        const char* text;
        const char* hint;
    };
    for (const Case& c : {Case{0, false, "0", ""}, Case{-3, false, "0", ""}, Case{1, true, "1", "You have a new invite"},
                          Case{7, true, "7", "You have 7 new invites"}}) {
        const InviteBadgeView view = InviteBadgeFor(c.count);
        EXPECT_EQ(view.visible, c.visible) << c.count;
        EXPECT_EQ(view.buttonEnabled, c.visible) << c.count;
        EXPECT_EQ(view.text, QLatin1String(c.text));
        EXPECT_EQ(view.hint, QLatin1String(c.hint));
    }
}

}  // namespace
