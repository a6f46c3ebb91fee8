// Invitations between two installations through the local service: the inviter is a scripted
// installation, the invited one our hub with the relay, the received-invitation handlers, a real
// outgoing connection and a real encrypted user database.

#include "foundation/db_user.h"
#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "server/connection_codes.h"
#include "server/invite_badge_request.h"
#include "server/received_invitations.h"
#include "tests/server/code_connection_fixture.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

namespace {

using nlohmann::ordered_json;

class RecordingInvitationWindow final : public IInvitationWindow {
public:
    void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) override {
        Calls << QStringLiteral("disconnect %1 %2").arg(controllerId).arg(int(reason));
    }
    void trayBalloon(const QString& title, const QString& text) override { Calls << QStringLiteral("balloon ") + title + u'|' + text; }
    bool AskNotice(const QString&) override { return false; }
    QStringList Calls;
};

class ReceivedInvitationsTest : public CodeConnectionTest {
protected:
    void SetUp() override {
        CodeConnectionTest::SetUp();
        ASSERT_TRUE(UserFolder.isValid());
        UserDb = std::make_unique<TDBUser>(UserFolder.path());
        ASSERT_EQ(UserDb->ConnectDB(), QString());
        Invitations = std::make_unique<ReceivedInvitations>(
            ReceivedInvitationsParts{.window = &InviteWindow, .connection = Connection.get(), .userDatabase = UserDb.get()});
        // The relay as the main window wires it: invitations go to their handlers.
        PeerMessageRelayParts parts{.window = &RelayWindow, .viewerLinks = &Viewers, .hub = Hub.get(), .rtcClient = Rtc};
        Invitations->BindToRelay(parts);
        Relay = std::make_unique<PeerMessageRelay>(std::move(parts));
        TakeInviteBadgeCountRequest();
    }
    void TearDown() override {
        Hub.reset();  // no frame reaches the relay's hooks once their handlers are gone
        Invitations.reset();
        UserDb.reset();
        TakeInviteBadgeCountRequest();
        CodeConnectionTest::TearDown();
    }

    QDateTime ExpiryIn(std::chrono::seconds validFor) const { return Clock.currentDateTime().toUTC().addSecs(validFor.count()); }
    QString InviteCode(const QString& id, const QString& password, std::chrono::seconds validFor = 1h) const {
        return EncodeCode(JoinCodePlaintext(ExpiryIn(validFor), id, password), CodeCoding::XorHex);
    }
    QString SessionCode(const QString& id, const QString& password, std::chrono::seconds validFor = 1h) const {
        return EncodeCode(JoinCodePlaintext(ExpiryIn(validFor), id, GetSHA256Hex(password)), CodeCoding::Encrypted);
    }
    static QString Payload(const ordered_json& payload) { return QString::fromStdString(payload.dump()); }
    void SendInvite(ScriptedSignallingClient& from, const QString& code) {
        from.send(from.peerMessage(OwnId, QStringLiteral("invite"), Payload({{"code", code.toStdString()}})));
    }
    void SendSessionInvite(ScriptedSignallingClient& from, const QString& code, const QString& note) {
        from.send(from.peerMessage(OwnId, QStringLiteral("session_invite"),
                                   Payload({{"code", code.toStdString()},
                                            {"note", note.toStdString()},
                                            {"AllowFileSharing", "1"},
                                            {"AllowOnlyVieving", "0"},
                                            {"ShareClipboard", "yes"},
                                            {"NeedApprovation", "1"}})));
    }
    // Everything `from` sent before has been handled once a frame sent after it has.
    void AwaitHandled(ScriptedSignallingClient& from) {
        RelayWindow.Calls.clear();
        from.send(from.peerMessage(OwnId, QStringLiteral("wolok")));
        ASSERT_TRUE(PumpUntil([this] { return !RelayWindow.Calls.isEmpty(); }));
        PumpFor(50ms);  // a connect-back's thread posts to the main thread
    }
    QString InviteText(const QString& id) const { return QStringLiteral("You have received an invite from ") + id; }

    QTemporaryDir UserFolder;
    std::unique_ptr<TDBUser> UserDb;
    RecordingInvitationWindow InviteWindow;
    std::unique_ptr<ReceivedInvitations> Invitations;
};

TEST_F(ReceivedInvitationsTest, AnInviteMakesThisComputerTheInvitersController) {
    const QString password = QStringLiteral("k7P2x9q");
    const auto inviter = HostWithPassword(password);
    const QString inviterId = inviter->id();
    AnswerInitWithOffer(*inviter);
    ProgramLogCapture log;
    const uint64_t before = Service.journal().lastSequence();

    SendInvite(*inviter, InviteCode(inviterId, password));
    ASSERT_TRUE(PumpUntil([this] { return !Window.ProgressFor.isEmpty(); })) << InviteWindow.Calls.join(u'|').toStdString();

    EXPECT_EQ(InviteWindow.Calls, (QStringList{QStringLiteral("disconnect %1 %2").arg(inviterId).arg(int(CT_TReasonsToDisconnect::toDisconnect)),
                                               QStringLiteral("balloon ") + inviterId + u'|' + InviteText(inviterId)}));
    EXPECT_EQ(WhereIsHostRequestsFor(inviterId, before), 1);
    EXPECT_EQ(Window.ProgressFor, QStringList{inviterId});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
    EXPECT_EQ(GV_NewConnectionParam.get().IdTHost, inviterId);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.RevertConnection]  DisconnectControl ")));
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.RevertConnection] ConnectionWithConnectCODE ")));
}

TEST_F(ReceivedInvitationsTest, AnInviteThatIsNotTheSendersOwnValidCodeChangesNothing) {
    const auto inviter = HostWithPassword(QStringLiteral("k7P2x9q"));
    const auto controller = Installation();  // someone who might be controlling this computer
    ProgramLogCapture log;
    const uint64_t before = Service.journal().lastSequence();

    SendInvite(*inviter, InviteCode(controller->id(), QStringLiteral("guessed")));
    SendInvite(*inviter, InviteCode(inviter->id(), QStringLiteral("k7P2x9q"), -1s));
    SendInvite(*inviter, QStringLiteral("not hexadecimal at all"));
    SendInvite(*inviter, QString());
    inviter->send(inviter->peerMessage(OwnId, QStringLiteral("invite"), QStringLiteral("[1,2,3]")));
    AwaitHandled(*inviter);

    EXPECT_TRUE(InviteWindow.Calls.isEmpty()) << InviteWindow.Calls.join(u'|').toStdString();
    EXPECT_EQ(WhereIsHostRequestsFor(controller->id(), before) + WhereIsHostRequestsFor(inviter->id(), before), 0);
    EXPECT_TRUE(log.text().contains(QStringLiteral(" dropped: the code names ") + controller->id()));
}

TEST_F(ReceivedInvitationsTest, AConnectBackLeftByItsThreadIsDroppedWhenTheHandlersGo) {
    const auto inviter = HostWithPassword(QStringLiteral("k7P2x9q"));
    const uint64_t before = Service.journal().lastSequence();
    for (int i = 0; i < 5; ++i)
        Invitations->RevertConnection(inviter->id(), InviteCode(inviter->id(), QStringLiteral("k7P2x9q")));
    Invitations.reset();
    PumpFor(100ms);
    EXPECT_TRUE(InviteWindow.Calls.isEmpty()) << InviteWindow.Calls.join(u'|').toStdString();
    EXPECT_EQ(WhereIsHostRequestsFor(inviter->id(), before), 0);
}

TEST_F(ReceivedInvitationsTest, ASessionInviteIsStoredOncePerInviterAndTheBadgeCountsAtOnce) {
    const QString password = QStringLiteral("secret-1234");
    const auto inviter = HostWithPassword(password);
    const QString inviterId = inviter->id();
    const QString first = SessionCode(inviterId, password, 2h);
    SendSessionInvite(*inviter, first, QStringLiteral("Per l'assistenza \u00e8 ora"));
    ASSERT_TRUE(PumpUntil([this] { return !InviteWindow.Calls.isEmpty(); }));
    EXPECT_EQ(InviteWindow.Calls, QStringList{QStringLiteral("balloon ") + inviterId + u'|' + InviteText(FormatIDRemote(inviterId))});
    EXPECT_TRUE(TakeInviteBadgeCountRequest()) << "the badge thread counts at its next step";
    EXPECT_FALSE(TakeInviteBadgeCountRequest());

    QList<InboxInvite> inbox = UserDb->GetAllInboxInvite();
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].remoteIdFrom, inviterId);
    EXPECT_EQ(inbox[0].code, first);
    EXPECT_EQ(inbox[0].note, QStringLiteral("Per l'assistenza \u00e8 ora"));
    EXPECT_EQ(inbox[0].allowFileSharing, QStringLiteral("1"));
    EXPECT_EQ(inbox[0].allowOnlyVieving, QStringLiteral("0"));
    EXPECT_EQ(inbox[0].shareClipboard, QStringLiteral("0")) << "only \"1\" switches an option on";
    EXPECT_EQ(inbox[0].needApprovation, QStringLiteral("1"));
    EXPECT_EQ(UserDb->CountNotViewedInvite(), 1);
    const QString firstId = inbox[0].id;

    // A newer invitation of the same inviter replaces it.
    InviteWindow.Calls.clear();
    const QString second = SessionCode(inviterId, password, 1h);
    SendSessionInvite(*inviter, second, QStringLiteral("second"));
    ASSERT_TRUE(PumpUntil([this] { return !InviteWindow.Calls.isEmpty(); }));
    EXPECT_TRUE(TakeInviteBadgeCountRequest());
    inbox = UserDb->GetAllInboxInvite();
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].code, second);
    EXPECT_EQ(inbox[0].note, QStringLiteral("second"));
    EXPECT_NE(inbox[0].id, firstId);

    // Expired, in another computer's name, or with an outsized note: nothing stored or shown.
    InviteWindow.Calls.clear();
    SendSessionInvite(*inviter, SessionCode(inviterId, password, 0s), QStringLiteral("expired"));
    SendSessionInvite(*inviter, SessionCode(QStringLiteral("555666777"), password), QStringLiteral("not mine"));
    SendSessionInvite(*inviter, second, QString(kMaxInvitationNoteChars + 1, u'x'));
    SendSessionInvite(*inviter, InviteCode(inviterId, password), QStringLiteral("the other coding"));
    AwaitHandled(*inviter);
    EXPECT_TRUE(InviteWindow.Calls.isEmpty()) << InviteWindow.Calls.join(u'|').toStdString();
    EXPECT_FALSE(TakeInviteBadgeCountRequest());
    inbox = UserDb->GetAllInboxInvite();
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox[0].note, QStringLiteral("second"));
}

}  // namespace
