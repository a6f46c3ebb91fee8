#include "server/update_login.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "server/remote_main_form.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/qt_gtest_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class RecordingSender final : public IRemoteMainForm {
public:
    void SendToSocketServer(const QString& msg) override { Sent << msg; }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect) override { return true; }
    QStringList Sent;
};

QString Member(const QString& frame, const char* key) {
    return QString::fromStdString(nlohmann::ordered_json::parse(frame.toStdString()).value(key, std::string()));
}

}  // namespace

class UpdateLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Database = std::make_unique<TDBUser>(Folder.path());
        ASSERT_EQ(Database->ConnectDB(), QString());
        Database->InsertToken(QStringLiteral("temp@example.org"), QStringLiteral("temp-token"), 3600, QStringLiteral("S"));
        Database->InsertToken(QStringLiteral("kept@example.org"), QStringLiteral("kept-token"), 3600, QStringLiteral("S"));
        GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sToken = QStringLiteral("old"); });
    }
    void TearDown() override { GV_OperatorUser = QString(); }

    QString Send(const QString& temp) {
        UpdateLogin(Sender, {.tempCurrentMA = temp, .userDB = Database.get(), .machineDB = Database.get()});
        EXPECT_EQ(Sender.Sent.size(), 1);
        return Sender.Sent.value(0);
    }

    FakeMachineIdentity MachineIdentity;
    QTemporaryDir Folder;
    std::unique_ptr<TDBUser> Database;
    RecordingSender Sender;
};

TEST_F(UpdateLoginTest, TheSessionOnlyAccountIsPreferredToTheKeptOne) {
    ASSERT_TRUE(Database->SetConfigValue(QStringLiteral("CurrentMA"),
                                         QStringLiteral("kept@example.org|") + EncryptWithMachineKey(QStringLiteral("kept-pw")), 0));
    const QString frame = Send(QStringLiteral("temp@example.org|") + EncryptWithMachineKey(QStringLiteral("tëmp-pw")));
    EXPECT_EQ(Member(frame, "msg"), QStringLiteral("updatelogin1"));
    EXPECT_EQ(Member(frame, "operator_user"), QStringLiteral("temp@example.org"));
    EXPECT_EQ(Member(frame, "operator_pwd"), QStringLiteral("tëmp-pw"));
    EXPECT_EQ(Member(frame, "token_user"), QStringLiteral("temp-token"));
    EXPECT_TRUE(frame.contains(QStringLiteral("t\\u00ebmp-pw")));
    EXPECT_EQ(GV_OperatorUser.get(), QStringLiteral("temp@example.org"));
    EXPECT_TRUE(GV_OperatorInfo.get().sToken.isEmpty());
}

TEST_F(UpdateLoginTest, TheKeptAccountIsUsedWithoutASessionOneAndAnUndecryptablePasswordReadsEmpty) {
    struct Case {
        const char* name;
        QString stored;
        QString user;
        QString password;
        QString token;
    } const cases[] = {
        {"kept", QStringLiteral("kept@example.org|") + EncryptWithMachineKey(QStringLiteral("kept-pw")), QStringLiteral("kept@example.org"),
         QStringLiteral("kept-pw"), QStringLiteral("kept-token")},
        {"undecryptable", QStringLiteral("kept@example.org|not-a-cipher"), QStringLiteral("kept@example.org"), QString(),
         QStringLiteral("kept-token")},
        {"none", QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sender.Sent.clear();
        ASSERT_TRUE(Database->SetConfigValue(QStringLiteral("CurrentMA"), c.stored, 0));
        const QString frame = Send(QString());
        EXPECT_EQ(Member(frame, "operator_user"), c.user);
        EXPECT_EQ(Member(frame, "operator_pwd"), c.password);
        EXPECT_EQ(Member(frame, "token_user"), c.token);
        EXPECT_EQ(GV_OperatorUser.get(), c.user);
    }
}
