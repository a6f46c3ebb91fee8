#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"

using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));

TDBUser::SessionInvitation Invitation(const QString& id, const QString& sender, const QDateTime& expiry) {
    return {.id = id,
            .code = "code-" + id,
            .note = QString::fromUtf16(u"Hilfe bitte \u2764"),
            .remoteIdFrom = sender,
            .dtScad = QDateTimeToDateTime(expiry),
            .inv_AllowFileSharing = "1",
            .inv_AllowOnlyVieving = "0",
            .inv_ShareClipboard = "1",
            .inv_NeedApprovation = "0"};
}

class InvitationTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QStringList Rows() {
        return RawDatabase(File()).Rows("SELECT id, code, remoteIdFrom, dtScad, arrivalDate, viewed FROM InviteToSession "
                                        "ORDER BY remoteIdFrom");
    }
    QStringList ListedIds() {
        QStringList ids;
        for (const InboxInvite& invite : database->GetAllInboxInvite())
            ids.append(invite.id);
        ids.sort();  // the engine's order, which an index may decide
        return ids;
    }

    ManualClock clock{kNow};
    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(InvitationTest, ASecondInvitationFromTheSameSenderReplacesTheFirstUnviewed) {
    ASSERT_TRUE(database->InsertInviteToSession(Invitation("inv-1", "111222333", kNow.addDays(1))));
    EXPECT_EQ(Rows(), QStringList({"inv-1|code-inv-1|111222333|20260316100000|20260315100000|0"}));
    ASSERT_TRUE(database->UpdateInviteAsViewed("inv-1"));
    EXPECT_EQ(database->CountNotViewedInvite(), 0);

    clock.advance(10min);
    ASSERT_TRUE(database->InsertInviteToSession(Invitation("inv-2", "111222333", kNow.addDays(2))));
    ASSERT_TRUE(database->InsertInviteToSession(Invitation("inv-3", "444555666", kNow.addDays(2))));
    EXPECT_EQ(Rows(), QStringList({"inv-2|code-inv-2|111222333|20260317100000|20260315101000|0",
                                   "inv-3|code-inv-3|444555666|20260317100000|20260315101000|0"}));
    EXPECT_EQ(database->CountNotViewedInvite(), 2);

    const QList<InboxInvite> inbox = database->GetAllInboxInvite();
    ASSERT_EQ(inbox.size(), 2);
    const InboxInvite& first = inbox.first().id == "inv-2" ? inbox.first() : inbox.last();
    EXPECT_EQ(first.code, "code-inv-2");
    EXPECT_EQ(first.note, QString::fromUtf16(u"Hilfe bitte \u2764"));
    EXPECT_EQ(first.remoteIdFrom, "111222333");
    EXPECT_EQ(DateTimeToCompact(first.arrivalDate), "20260315101000");
    EXPECT_EQ(first.viewed, 0);
    EXPECT_EQ(QStringList({first.allowFileSharing, first.allowOnlyVieving, first.shareClipboard, first.needApprovation}),
              QStringList({"1", "0", "1", "0"}));
}

TEST_F(InvitationTest, ExpiryComparesToTheCurrentSecond) {
    struct Case {
        const char* id;
        QDateTime expiry;
        bool viewed;
        bool listed;
        bool keptByDelete;
    };
    const Case cases[] = {
        {"expired a second ago", kNow.addSecs(-1), false, false, false},
        {"expires this second", kNow, false, false, true},
        {"expires next second", kNow.addSecs(1), false, true, true},
        {"viewed", kNow.addDays(3), true, false, true},
        {"expired and viewed", kNow.addDays(-3), true, false, false},
    };
    int sender = 100000000;
    for (const Case& c : cases) {
        ASSERT_TRUE(database->InsertInviteToSession(Invitation(c.id, QString::number(++sender), c.expiry)));
        if (c.viewed)
            ASSERT_TRUE(database->UpdateInviteAsViewed(c.id));
    }
    QStringList listed, kept;
    for (const Case& c : cases) {
        if (c.listed)
            listed.append(c.id);
        if (c.keptByDelete)
            kept.append(c.id);
    }
    listed.sort();
    EXPECT_EQ(ListedIds(), listed);
    EXPECT_EQ(database->CountNotViewedInvite(), listed.size());
    DatabaseLogCapture log;
    EXPECT_TRUE(database->DeleteExpiredInvite());
    EXPECT_TRUE(log.Text().contains("[TDBUser.DeleteExpiredInvite] before execute"));
    QStringList remaining = RawDatabase(File()).Rows("SELECT id FROM InviteToSession");
    remaining.sort();
    kept.sort();
    EXPECT_EQ(remaining, kept);
}

TEST_F(InvitationTest, ArrivalsStoredAsZeroOrEmptyReadAsNoDate) {
    RawDatabase(File()).Execute("INSERT INTO InviteToSession(id, remoteIdFrom, dtScad, arrivalDate, viewed) VALUES "
                                "('zero', '1', '20990101000000', '0', 0), ('empty', '2', '20990101000000', '', 0)");
    const QList<InboxInvite> inbox = database->GetAllInboxInvite();
    ASSERT_EQ(inbox.size(), 2);
    EXPECT_EQ(inbox[0].arrivalDate, 0);
    EXPECT_EQ(inbox[1].arrivalDate, 0);
}

TEST_F(InvitationTest, DeletesByIdAndAll) {
    for (const char* id : {"a", "b", "c"})
        ASSERT_TRUE(database->InsertInviteToSession(Invitation(id, id, kNow.addDays(1))));
    EXPECT_TRUE(database->DeleteInviteById("b"));
    EXPECT_EQ(ListedIds(), QStringList({"a", "c"}));
    EXPECT_TRUE(database->DeleteInviteById("missing"));
    EXPECT_TRUE(database->DeleteAllInvite());
    EXPECT_EQ(database->CountNotViewedInvite(), 0);
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(InvitationTest, FailuresAreLoggedAndReportedFalse) {
    RawDatabase(File()).Execute("DROP TABLE InviteToSession");
    DatabaseLogCapture log;
    EXPECT_FALSE(database->InsertInviteToSession(Invitation("a", "1", kNow.addDays(1))));
    EXPECT_FALSE(database->DeleteExpiredInvite());
    EXPECT_TRUE(database->GetAllInboxInvite().isEmpty());
    EXPECT_EQ(database->CountNotViewedInvite(), 0);
    EXPECT_FALSE(database->UpdateInviteAsViewed("a"));
    EXPECT_FALSE(database->DeleteInviteById("a"));
    EXPECT_FALSE(database->DeleteAllInvite());
    const QString text = log.Text();
    for (const char* operation : {"InsertInviteToSession", "DeleteExpiredInvite", "GetAllInboxInvite",
                                  "UpdateInviteAsViewed", "DeleteInviteById", "DeleteAllInvite"})
        EXPECT_TRUE(text.contains(QStringLiteral("[TDBUser.%1] - SqlCipherError error raised, with message : no such table")
                                      .arg(operation)))
            << operation;
    EXPECT_TRUE(text.contains("[TDBUser.CountNotViewedInvite] error no such table"));

    // The two operations without a connection check fail at their statement and say so.
    database = Connected();
    database->Disconnect();
    DatabaseLogCapture unconnected;
    EXPECT_FALSE(database->InsertInviteToSession(Invitation("a", "1", kNow.addDays(1))));
    EXPECT_FALSE(database->DeleteExpiredInvite());
    EXPECT_EQ(unconnected.Text().count("error raised, with message : the database is not connected"), 2);
}
