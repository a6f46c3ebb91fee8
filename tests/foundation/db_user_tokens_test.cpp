#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/string_encryption.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/manual_clock.h"

namespace {

class TokenTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QStringList Rows() { return RawDatabase(File()).Rows("SELECT Username, Token, Validity, Scope, dtStart FROM Tokens ORDER BY rowid"); }

    FakeMachineIdentity machine;
    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30))};
    std::unique_ptr<TDBUser> database;
};

// The 32-bit millisecond tick of the monotonic clock plus a span, as the table keeps it.
qint32 TickPlus(qint32 span) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    return qint32(quint32(now) + quint32(span));
}

}  // namespace

TEST_F(TokenTest, StoredUnderTheMachineKeyAndReadWithoutRegardToCase) {
    database->InsertToken("Alice@Example.com", "signal-token-1", 3600000, "S");
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 1);
    const QStringList columns = rows.first().split('|');
    EXPECT_EQ(columns[0], "Alice@Example.com");
    EXPECT_NE(columns[1], "signal-token-1");
    EXPECT_FALSE(columns[1].contains("signal"));
    EXPECT_EQ(DecryptWithMachineKey(columns[1]), "signal-token-1");
    EXPECT_EQ(columns[2], QString::number(TickPlus(3600000)));
    EXPECT_EQ(columns[3], "S");
    EXPECT_EQ(columns[4], "");

    for (const char* user : {"Alice@Example.com", "alice@example.com", "ALICE@EXAMPLE.COM"})
        EXPECT_EQ(database->GetToken(user, "S"), "signal-token-1") << user;
    EXPECT_EQ(database->GetToken("Alice@Example.com", "A"), "");
    EXPECT_EQ(database->GetToken("bob@example.com", "S"), "");

    // A name with letters beyond ASCII: the engine folds only A to Z, and so do the reads.
    database->InsertToken(QString::fromUtf16(u"\u00c9LODIE"), "token-e", 1000, "S");
    EXPECT_EQ(database->GetToken(QString::fromUtf16(u"\u00c9lodie"), "S"), "token-e");
}

TEST_F(TokenTest, ALoginInAnotherLetterCaseReplacesTheToken) {
    database->InsertToken("Alice@Example.com", "old", 1000, "S");
    database->InsertToken("Alice@Example.com", "address-book", 1000, "A");
    database->InsertToken("alice@example.com", "new", 1000, "S");
    EXPECT_EQ(database->GetToken("ALICE@example.com", "S"), "new");
    EXPECT_EQ(database->GetToken("alice@example.com", "A"), "address-book");
    EXPECT_EQ(RawDatabase(File()).Rows("SELECT Username, Scope FROM Tokens ORDER BY rowid"),
              QStringList({"Alice@Example.com|A", "alice@example.com|S"}));

    // A database written before held one row per spelling: the newest is the last login's.
    {
        RawDatabase raw(File());
        raw.Execute("DELETE FROM Tokens");
        for (const char* name : {"Carol", "CAROL", "carol"}) {
            SqlCipherQuery insert(raw.Connection(), "INSERT INTO Tokens(Username,Token,Validity,Scope) VALUES (:u,:t,0,'S')");
            insert.bind(":u", QString(name)).bind(":t", EncryptWithMachineKey(QStringLiteral("token of ") + name)).execute();
        }
    }
    EXPECT_EQ(database->GetToken("Carol", "S"), "token of carol");
    EXPECT_EQ(database->GetTokenRestApi("Carol", "S").sToken, "token of carol");
}

TEST_F(TokenTest, RestApiTokenKeepsItsValidityAndStart) {
    database->InsertTokenRestApi("Dave@Example.com", "rest-1", 86400, "A");
    EXPECT_EQ(Rows().value(0).section('|', 2), "86400|A|20260315102030");
    clock.advance(std::chrono::minutes(1));
    database->InsertTokenRestApi("dave@example.com", "rest-2", 7200, "A");
    EXPECT_EQ(Rows().size(), 1);

    const CT_TTokenRestApiInfo info = database->GetTokenRestApi("DAVE@EXAMPLE.COM", "A");
    EXPECT_EQ(info.sToken, "rest-2");
    EXPECT_EQ(info.iToken_expires, 7200);
    EXPECT_EQ(DateTimeToCompact(info.dToken_start), "20260315102130");

    const CT_TTokenRestApiInfo none = database->GetTokenRestApi("nobody", "A");
    EXPECT_EQ(none.sToken, "");
    EXPECT_EQ(none.iToken_expires, 0);
    EXPECT_EQ(none.dToken_start, 0);
}

TEST_F(TokenTest, ADatabaseFromAnotherMachineReadsEmpty) {
    database->InsertToken("alice", "signal", 1000, "S");
    database->InsertTokenRestApi("alice", "rest", 7200, "A");
    machine.setGuid("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    DatabaseLogCapture log;
    EXPECT_EQ(database->GetToken("alice", "S"), "");
    const CT_TTokenRestApiInfo info = database->GetTokenRestApi("alice", "A");
    EXPECT_EQ(info.sToken, "");
    EXPECT_EQ(info.iToken_expires, 0);
    EXPECT_EQ(info.dToken_start, 0);
    EXPECT_FALSE(log.Text().isEmpty());  // the decryption reports its own failure
}

TEST_F(TokenTest, FailuresAreLogged) {
    RawDatabase(File()).Execute("DROP TABLE Tokens");
    DatabaseLogCapture log;
    database->InsertToken("alice", "signal", 1000, "S");
    database->InsertTokenRestApi("alice", "rest", 7200, "A");
    EXPECT_EQ(database->GetToken("alice", "S"), "");
    EXPECT_EQ(database->GetTokenRestApi("alice", "A").sToken, "");
    const QString text = log.Text();
    EXPECT_TRUE(text.contains("[InsertToken] EX:no such table: Tokens"));
    EXPECT_TRUE(text.contains("[InsertTokenRestApi] EX:no such table: Tokens"));
}
