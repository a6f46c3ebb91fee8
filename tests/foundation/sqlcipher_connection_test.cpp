#include "foundation/sqlcipher_connection.h"
#include "tests/foundation/db_test_support.h"

namespace {

class SqlCipherQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        connection.open(folder.filePath("bind.s3db"), {true, kEarlierDatabaseKey, std::chrono::milliseconds(2000)});
        connection.execute("CREATE TABLE T (Host TEXT, Key TEXT, SValue TEXT)");
    }
    QStringList Rows() {
        SqlCipherQuery query(connection, "SELECT Host || '|' || Key || '|' || SValue AS row FROM T ORDER BY rowid");
        QStringList rows;
        while (query.next())
            rows.append(query.text("ROW"));  // columns are read without regard to case too
        return rows;
    }

    QTemporaryDir folder;
    SqlCipherConnection connection;
};

}  // namespace

// One statement may spell a value ":Host" in one place and ":host" in another; its callers bind
// one name.
TEST_F(SqlCipherQueryTest, ParametersAreBoundWithoutRegardToCase) {
    SqlCipherQuery insert(connection, "INSERT INTO T(Host, Key, SValue) VALUES (:Host, :key, :svalue)");
    insert.bind(":host", QStringLiteral("111222333")).bind(":KEY", QStringLiteral("Quality")).bind(":sValue", 7.5).execute();

    SqlCipherQuery both(connection, "INSERT INTO T(Host, Key, SValue) SELECT :Host, :host, :HOST");
    both.bind(":host", QStringLiteral("same")).execute();
    EXPECT_EQ(Rows(), QStringList({"111222333|Quality|7.5", "same|same|same"}));

    SqlCipherQuery other(connection, "SELECT * FROM T WHERE Host=:host");
    EXPECT_THROW(other.bind(":hostx", QStringLiteral("x")), SqlCipherError);
    EXPECT_THROW(other.bind("host", QStringLiteral("x")), SqlCipherError);  // the prefix is part of the name
    EXPECT_THROW(other.bindNull("@host"), SqlCipherError);
}
