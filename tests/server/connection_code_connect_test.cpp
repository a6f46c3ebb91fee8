// The connect button and the code readers that connect, against the local service: a connection
// string pasted into the home page connects to its host with its password, whatever the
// password's length; what is not a connection string is still an identifier or a mistake.

#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "foundation/xor_hex_scrambler.h"
#include "server/connection_code_connect.h"
#include "server/connection_codes.h"
#include "server/last_password_cache.h"
#include "tests/server/code_connection_fixture.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

namespace {

class ConnectionCodeConnectTest : public CodeConnectionTest {
protected:
    QString ConnectionString(const QString& hostId, const QString& password, std::chrono::seconds validFor = 1h) {
        return EncodeCode(JoinCodePlaintext(Clock.currentDateTime().toUTC().addSecs(validFor.count()), hostId, password),
                          CodeCoding::XorHex);
    }
    QString SessionCode(const QString& hostId, const QString& password, std::chrono::seconds validFor = 1h) {
        return EncodeCode(JoinCodePlaintext(Clock.currentDateTime().toUTC().addSecs(validFor.count()), hostId,
                                            GetSHA256Hex(password)),
                          CodeCoding::Encrypted);
    }
    // The connect button with `text` in the ID box and an empty password box.
    void Press(const QString& text) {
        Window.HomeId = text;
        Window.HomePassword.clear();
        Connection->BT_connettiClick();
    }
};

TEST_F(ConnectionCodeConnectTest, TheConnectButtonConnectsWithConnectionStringsOfEveryPasswordLength) {
    for (const QString& password : {QStringLiteral("k7P2x9q"), QStringLiteral("0123456789"), QStringLiteral("abcdef-12345")}) {
        SCOPED_TRACE(password.toStdString());
        const auto host = HostWithPassword(password);
        const QString text = ConnectionString(host->id(), password);
        ASSERT_EQ(text.size(), 46 + 2 * password.size());
        AnswerInitWithOffer(*host);
        const int before = Window.ProgressFor.size();
        Press(text);
        ASSERT_EQ(Window.ProgressFor.size(), before + 1) << Window.Warnings.join(u'|').toStdString() << Window.IdPrompt.first.toStdString();
        EXPECT_EQ(Window.ProgressFor.back(), host->id());
        EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
        EXPECT_TRUE(Window.Warnings.isEmpty()) << Window.Warnings.join(u'|').toStdString();
        EXPECT_EQ(GetLastHostPwd(host->id()), GetSHA256Hex(password)) << "the string's password was the one used";
        Viewers.Viewers.clear();
    }
}

TEST_F(ConnectionCodeConnectTest, WhatIsNoConnectionStringIsAnIdentifierOrAMistake) {
    const QString password = QStringLiteral("0123456789");
    const auto host = HostWithPassword(password);

    // Letters beyond F in a text of a connection string's length: refused as a wrong identifier.
    QString beyondF = ConnectionString(host->id(), password);
    ASSERT_EQ(beyondF.size(), 66);
    beyondF[20] = u'Z';
    Press(beyondF);
    EXPECT_EQ(Window.IdPrompt, std::make_pair(QStringLiteral("Wrong ID"), true));
    EXPECT_TRUE(Window.HomeId.isEmpty());

    // Expired: the connection says so and asks the service nothing.
    ProgramLogCapture log;
    const uint64_t before = Service.journal().lastSequence();
    Press(ConnectionString(host->id(), password, -1s));
    EXPECT_EQ(Window.ErrorLabel, QStringLiteral("String validity expired"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE] String validity expired 15/03/2026 09:59")));
    EXPECT_EQ(WhereIsHostRequestsFor(host->id(), before), 0);
    EXPECT_TRUE(Window.ProgressFor.isEmpty());

    // A typed identifier with its password is still an identifier.
    AnswerInitWithOffer(*host);
    Window.HomeId = QStringLiteral(" ") + FormatIDRemote(host->id());
    Window.HomePassword = password;
    Connection->BT_connettiClick();
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(GV_NewConnectionParam.get().Connected);
}

TEST_F(ConnectionCodeConnectTest, ASessionInvitationConnectsWithItsDigestAndCarriesItsOptions) {
    const QString password = QStringLiteral("secret-1234");
    const auto host = HostWithPassword(password);
    AnswerInitWithOffer(*host);
    const InviteOptions options{.AllowFileSharing = QStringLiteral("1"), .AllowOnlyVieving = QStringLiteral("0"),
                                .ShareClipboard = QStringLiteral("1"), .NeedApprovation = QStringLiteral("0")};
    ConnectionWithInviteCODE(*Connection, SessionCode(host->id(), password), QStringLiteral("1"), options);
    EXPECT_EQ(Window.ProgressFor, QStringList{host->id()});
    EXPECT_TRUE(Service.journal()
                    .waitFor(
                        [](const JournalEntry& entry) {
                            return entry.kind == JournalKind::FrameIn && entry.text.contains(QStringLiteral("\"type\":\"init\"")) &&
                                   entry.text.contains(QStringLiteral("\"AllowFileSharing\":\"1\"")) &&
                                   entry.text.contains(QStringLiteral("\"Invite\":\"1\""));
                        },
                        0ms)
                    .has_value())
        << "the host learns the invitation's options";
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    EXPECT_TRUE(attempt.Connected);
    EXPECT_TRUE(attempt.FromInvite);
    EXPECT_EQ(attempt.AllowFileSharing, QStringLiteral("1"));
    EXPECT_EQ(attempt.ShareClipboard, QStringLiteral("1"));

    // Expired, unreadable or of another coding: logged, shown when expired, nothing asked.
    ProgramLogCapture log;
    const uint64_t before = Service.journal().lastSequence();
    ConnectionWithInviteCODE(*Connection, SessionCode(host->id(), password, 0s), QStringLiteral("1"), options);
    EXPECT_EQ(Window.ErrorLabel, QStringLiteral("String validity expired"));
    ConnectionWithInviteCODE(*Connection, QString(), QStringLiteral("1"), options);
    ConnectionWithConnectCODE(*Connection, QStringLiteral("XYZ") + ConnectionString(host->id(), password), QStringLiteral("0"));
    ConnectionWithConnectCODE(*Connection, ConnectionString(QStringLiteral("12345678"), password), QStringLiteral("0"));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE2] String validity expired 15/03/2026 10:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE2] invalid id \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE] error not a code of 71 characters")));
    EXPECT_TRUE(text.contains(QStringLiteral("[TPrimaryForm.ConnetctionWithConnectCODE] invalid id 12345678")));
    EXPECT_EQ(WhereIsHostRequestsFor(host->id(), before), 0);
    EXPECT_EQ(Window.ProgressFor.size(), 1);
}

}  // namespace
