// The rights check against the local service: an accepted check keeps the operator with the
// names the login brought; a refused one logs the operator out; an exception of the check is
// logged with its message and a stack trace, changes nothing and leaves the cursor as it was.

#include "accounts_fixture.h"

#include "ui/accounts/account_functions.h"
#include "ui/accounts/rights_check.h"

#include <QApplication>
#include <QRegularExpression>
#include <stdexcept>

using namespace accounts_test;

namespace {

using RightsCheck = AccountsTest;

TEST_F(RightsCheck, AnAcceptedCheckKeepsTheOperatorAndARefusedOneLogsHimOut) {
    ASSERT_EQ(MAF_TestMasterAccount(kAdmin.username, Encrypted(kAdmin)), 200);
    SetTempCurrentMA(JoinAccount(kAdmin.username, Encrypted(kAdmin)));
    ControlSessionToken();
    CT_TOperatorInfo session = GV_OperatorInfo.get();
    EXPECT_EQ(session.sOperatorRole, kAdmin.roles);
    EXPECT_TRUE(session.bOperatorIsAdmin);
    EXPECT_EQ(session.firstname, kAdmin.firstname);
    EXPECT_EQ(session.username, kAdmin.username);

    // The token gone and the account's password no longer accepted: the login of the check fails.
    GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
    SetTempCurrentMA(JoinAccount(kAdmin.username, EncryptWithMachineKey(QStringLiteral("changed"))));
    ControlSessionToken();
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RightsCheck, AnExceptionIsLoggedWithItsStackTraceAndChangesNothing) {
    CT_TOperatorInfo session;
    session.sOperatorRole = QStringLiteral("Admin");
    session.username = kAdmin.username;
    GV_OperatorInfo = session;
    ControlSessionToken([](const CT_TOperatorInfo&) -> std::optional<CT_TOperatorInfo> {
        throw std::runtime_error("web worker lost");
    });
    EXPECT_EQ(GV_OperatorInfo.get().sOperatorRole, "Admin");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QString log = Log.text();
    EXPECT_TRUE(log.contains("ControlSessionToken error Message:web worker lost")) << log.toStdString();
    // At least the frames of the check and of its caller, each naming its module.
    const QRegularExpression trace(QStringLiteral("ControlSessionToken error StackTrace: \\S+\\(.*\\).* <- \\S+\\("));
    EXPECT_TRUE(trace.match(log).hasMatch()) << log.toStdString();
}

}  // namespace
