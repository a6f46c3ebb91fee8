#include "apps/inbox/inbox_words.h"
#include "tests/support/qt_gtest_printers.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace InboxWords;

namespace {

const char* const kList =
    R"({"command":"INVITELIST","invites":[{"id":"7","code":"ABC/123","note":"from \"Ann\"","remoteIdFrom":"987654321",)"
    R"("arrivalDate":"12/14/26 10:00:00 AM","allowFileSharing":"1","allowOnlyVieving":"0","shareClipboard":"1",)"
    R"("needApprovation":"0"},{"id":"8","code":"X"}]})";

TEST(InboxWordsTest, TheInvitationListIsReadWithEveryValue) {
    const std::optional<Message> message = Read(QString::fromUtf8(kList));
    ASSERT_TRUE(message && std::holds_alternative<InviteList>(*message));
    const std::vector<Invite>& invites = std::get<InviteList>(*message).invites;
    ASSERT_EQ(invites.size(), 2u);
    EXPECT_EQ(invites[0].code, QStringLiteral("ABC/123"));
    EXPECT_EQ(invites[0].note, QStringLiteral("from \"Ann\""));
    EXPECT_EQ(invites[0].remoteIdFrom, QStringLiteral("987654321"));
    EXPECT_EQ(invites[0].arrivalDate, QStringLiteral("12/14/26 10:00:00 AM"));
    EXPECT_EQ(invites[0].allowFileSharing, QStringLiteral("1"));
    EXPECT_EQ(invites[1].id, QStringLiteral("8"));
    EXPECT_TRUE(invites[1].note.isEmpty());
    EXPECT_EQ(std::get<ChangeLanguage>(*Read(QStringLiteral(R"({"command":"CHANGELANG","language":"Deutsch"})"))).language,
              QStringLiteral("Deutsch"));
}

TEST(InboxWordsTest, ListsThatBreakALimitOrAreNotOursAreRefused) {
    QString tooMany;
    for (int i = 0; i <= kMaxInvites; ++i)
        tooMany += QStringLiteral(R"(%1{"id":"%2"})").arg(i ? QStringLiteral(",") : QString()).arg(i);
    const QStringList refused{
        QStringLiteral(R"({"command":"INVITELIST","invites":[%1]})").arg(tooMany),
        QStringLiteral(R"({"command":"INVITELIST","invites":[{"code":"no id"}]})"),
        QStringLiteral(R"({"command":"INVITELIST","invites":["7"]})"),
        QStringLiteral(R"({"command":"INVITELIST","invites":{"id":"7"}})"),
        QStringLiteral(R"({"command":"INVITELIST","invites":[{"id":"7","note":"%1"}]})").arg(QString(kMaxValueUnits + 1, QLatin1Char('n'))),
        QStringLiteral(R"({"command":"OTPCONN","id":"7"})"),
        QStringLiteral("INVITELIST"),
    };
    for (const QString& line : refused)
        EXPECT_FALSE(Read(line).has_value()) << line.left(120).toStdString();
}

TEST(InboxWordsTest, RequestsAreWrittenByteForByte) {
    const Invite invite{.id = QStringLiteral("7"),
                        .code = QStringLiteral("ABC/123"),
                        .allowFileSharing = QStringLiteral("1"),
                        .allowOnlyVieving = QStringLiteral("0"),
                        .shareClipboard = QStringLiteral("1"),
                        .needApprovation = QStringLiteral("0")};
    EXPECT_EQ(ConnectWithInvite(invite),
              QStringLiteral(R"({"command":"OTPCONN","id":"7","code":"ABC/123","AllowFileSharing":"1","AllowOnlyVieving":"0",)"
                             R"("ShareClipboard":"1","NeedApprovation":"0"})"));
    EXPECT_EQ(DeleteInvite(QStringLiteral("7")), QStringLiteral(R"({"command":"DELETEBYID","id":"7"})"));
    EXPECT_EQ(DeleteAllInvites(), QStringLiteral(R"({"command":"DELETEALL"})"));
    EXPECT_EQ(GiveMeInvites(), QStringLiteral(R"({"command":"GIVEMEINVITE"})"));
    EXPECT_EQ(WhoIAm(), QStringLiteral(R"({"command":"WHOIAM","clienttype":"INBOX"})"));
}

}  // namespace
