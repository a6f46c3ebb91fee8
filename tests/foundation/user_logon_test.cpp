#include "foundation/user_logon.h"

#include "foundation/global_vars.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scripted_credentials_prompt.h"
#include "tests/support/test_accounts.h"

#include <future>
#include <gtest/gtest.h>

namespace {

class DebugLogging {
public:
    DebugLogging() { GV_DebugMode = true; }
    ~DebugLogging() { GV_DebugMode = false; }
};

TEST(UserLogonTest, ThePromptsErrorsAreNamedAndLogged) {
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {{87, "ERROR_INVALID_PARAMETER"},
                 {1004, "ERROR_INVALID_FLAGS"},
                 {1223, "ERRROR_CANCELLED"},
                 {1312, "ERROR_NO_SUCH_LOGON_SESSION"},
                 {5, "ERRROR_UNKNOW"}};
    for (const auto& c : cases) {
        ProgramLogCapture log;
        ScriptedCredentialsPrompt prompt;
        prompt.next.errorCode = c.code;
        prompt.next.user = QStringLiteral("left over");
        QString user = QStringLiteral("x"), password = QStringLiteral("y"), domain = QStringLiteral("z");
        EXPECT_FALSE(WF_LogonUser(QStringLiteral("Caption"), QStringLiteral("Message"), user, password, domain));
        EXPECT_TRUE(user.isEmpty() && password.isEmpty() && domain.isEmpty());
        EXPECT_TRUE(log.text().contains(QStringLiteral("[WF_LogonUser] ErrorCode %1 %2").arg(c.code).arg(QLatin1String(c.name))))
            << c.name;
        EXPECT_EQ(prompt.asked, QStringList{QStringLiteral("Caption|Message")});
    }
}

TEST(UserLogonTest, WithoutAPromptTheQuestionCountsAsCancelled) {
    ProgramLogCapture log;
    QString user, password, domain;
    EXPECT_FALSE(WF_LogonUser(QStringLiteral("Caption"), QStringLiteral("Message"), user, password, domain));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[WF_LogonUser] ErrorCode 1223 ERRROR_CANCELLED")));
}

TEST(UserLogonTest, ADomainTypedBeforeTheUserComesBackSplit) {
    DebugLogging debug;
    const struct {
        const char* typedUser;
        const char* typedDomain;
        const char* user;
        const char* domain;
    } cases[] = {{"OFFICE\\anna", "", "anna", "OFFICE"}, {"anna", "HOME", "anna", "HOME"}, {"anna", "", "anna", ""}};
    for (const auto& c : cases) {
        ProgramLogCapture log;
        ScriptedCredentialsPrompt prompt;
        prompt.next = CredentialsAnswer{0, QString::fromLatin1(c.typedUser), QString::fromLatin1(c.typedDomain),
                                        QStringLiteral("secret")};
        QString user, password, domain;
        ASSERT_TRUE(WF_LogonUser(QStringLiteral("Caption"), QStringLiteral("Message"), user, password, domain));
        EXPECT_EQ(user, QString::fromLatin1(c.user));
        EXPECT_EQ(domain, QString::fromLatin1(c.domain));
        EXPECT_EQ(password, QStringLiteral("secret"));
        EXPECT_TRUE(log.text().contains(QStringLiteral("[WF_LogonUser] U: %1 D: %2").arg(QLatin1String(c.user), QLatin1String(c.domain))))
            << c.typedUser;
        EXPECT_FALSE(log.text().contains(QStringLiteral("secret")));
    }
}

TEST(UserLogonTest, AnOverlongAnswerIsRefused) {
    ScriptedCredentialsPrompt prompt;
    prompt.next = CredentialsAnswer{0, QStringLiteral("anna"), QString(), QString(256, QLatin1Char('p'))};
    QString user, password, domain;
    EXPECT_FALSE(WF_LogonUser(QString(), QString(), user, password, domain));
    EXPECT_TRUE(password.isEmpty());
}

// Root checks through PAM with the failure pause skipped; an unprivileged process through su.
TEST(UserLogonTest, TheLogonCheckTellsAdministratorUserAndWrongPassword) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    DebugLogging debug;
    const struct {
        const char* name;
        TestAccount account;
        int32_t expected;
        const char* line;
    } cases[] = {
        {"administrator", accounts->admin, 0, "[WF_GetTokenIfUserIsAdmin] is admin"},
        {"plain user", accounts->plain, 1, "[WF_GetTokenIfUserIsAdmin] is not admin"},
        {"wrong password", TestAccount{accounts->plain.name, QStringLiteral("not-the-password")}, 2, nullptr},
    };
    // The unprivileged checks run at once, in their own processes, while root checks here.
    std::vector<std::future<QString>> unprivileged;
    for (const auto& c : cases)
        unprivileged.push_back(std::async(std::launch::async, [&] {
            return RunRightsProbe({QStringLiteral("--as"), accounts->plain.name, QStringLiteral("logon"), c.account.name,
                                   c.account.password});
        }));
    for (const auto& c : cases) {
        ProgramLogCapture log;
        TUserToken token;
        EXPECT_EQ(WF_GetTokenIfUserIsAdmin(c.account.name, c.account.password, QString(), token), c.expected) << c.name;
        EXPECT_EQ(token.Valid, c.expected != 2) << c.name;
        if (c.line) {
            EXPECT_TRUE(log.text().contains(QStringLiteral("[WF_GetTokenIfUserIsAdmin] LogonUser OK"))) << c.name;
            EXPECT_TRUE(log.text().contains(QLatin1String(c.line))) << c.name;
        }
    }
    for (size_t i = 0; i < unprivileged.size(); ++i)
        EXPECT_EQ(unprivileged[i].get(), QString::number(cases[i].expected)) << cases[i].name << " (unprivileged)";
}

TEST(UserLogonTest, AnotherDomainOrAnUnknownAccountFails) {
    TUserToken token;
    EXPECT_EQ(WF_GetTokenIfUserIsAdmin(QStringLiteral("root"), QStringLiteral("x"), QStringLiteral("CORP"), token), 2);
    EXPECT_EQ(WF_GetTokenIfUserIsAdmin(QStringLiteral("no-such-account-zr"), QStringLiteral("x"), QString(), token), 2);
    EXPECT_EQ(WF_GetTokenIfUserIsAdmin(QStringLiteral("-c"), QStringLiteral("x"), QString(), token), 2);
    EXPECT_FALSE(token.Valid);
}

}  // namespace
