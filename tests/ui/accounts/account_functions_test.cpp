// The account functions against the local service: an accepted login keeps its token under scope
// "A" and fills the operator session, the same token again only logs; the second factor through
// the real verification-code dialog (cancel, a refused code, the right code, and an empty code
// that can never be confirmed); refusals, a link that is down and hostile answers mapped to their
// codes without a session; the token's expiry and its renewal from CurrentMA.

#include "accounts_fixture.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "platform/clock.h"
#include "tests/support/manual_clock.h"
#include "ui/accounts/account_functions.h"

#include <QTest>

using namespace accounts_test;

namespace {

class AccountFunctions : public AccountsTest {
protected:
    AccountCheck Check(const ServiceAccount& account, const QString& password = QString()) {
        return MAF_CheckAccount(WindowHandle(), account.username,
                                password.isEmpty() ? account.password : password, false);
    }
    QString StoredToken(const QString& user) { return Databases.System->GetToken(user, kAddressBookTokenScope); }
    int LoginsSince(uint64_t sequence) {
        int logins = 0;
        for (const JournalEntry& request : Requests(sequence))
            logins += request.path == QLatin1String("/rest/api/oauth/clogin");
        return logins;
    }
};

TEST_F(AccountFunctions, AnAcceptedLoginKeepsTheTokenUnderScopeAAndFillsTheSession) {
    EXPECT_EQ(Check(kAdmin), AccountCheck::Accepted);
    const CT_TOperatorInfo session = GV_OperatorInfo.get();
    EXPECT_EQ(session.sOperatorRole, "Admin");
    EXPECT_EQ(session.username, kAdmin.username);
    EXPECT_EQ(session.firstname, "Ada");
    const CT_TTokenRestApiInfo cached = GV_TokenRestApiInfo.get();
    ASSERT_FALSE(cached.sToken.isEmpty());
    EXPECT_EQ(StoredToken(kAdmin.username), cached.sToken);
    EXPECT_EQ(cached.iToken_expires, 86400);

    // The same token again changes nothing and only says so.
    GV_OperatorInfo = CT_TOperatorInfo{};
    MAF_manageTokenForAddressBook(cached.sToken, 3600, session, true);
    EXPECT_TRUE(Log.text().contains("[MAF_manageTokenForAddressBook] same token ")) << Log.text().toStdString();
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());

    // The token store's key is the lower-cased user name.
    CT_TOperatorInfo upper = session;
    upper.username = QStringLiteral("ADA@Example.TEST");
    MAF_manageTokenForAddressBook(QStringLiteral("next-token"), 3600, upper, true);
    EXPECT_EQ(StoredToken(kAdmin.username), "next-token");
    EXPECT_EQ(GV_TokenRestApiInfo.get().sToken, "next-token");
}

TEST_F(AccountFunctions, TheSecondFactorIsAskedForAndOnlyTheRightCodeLogsIn) {
    AnswerCodeDialog(nullptr);
    EXPECT_EQ(Check(kTwoFactor), AccountCheck::CodeCancelled);
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
    EXPECT_TRUE(Log.text().contains("[MAF_TestMasterAccount] OTP Annullato dall'utente"));

    AnswerCodeDialog(WrongCode);
    EXPECT_EQ(Check(kTwoFactor), AccountCheck::WrongCode);
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
    EXPECT_TRUE(StoredToken(kTwoFactor.username).isEmpty());

    AnswerCodeDialog(FreshCode);
    EXPECT_EQ(Check(kTwoFactor), AccountCheck::Accepted);
    const CT_TOperatorInfo session = GV_OperatorInfo.get();
    EXPECT_EQ(session.sOperatorRole, "user");
    EXPECT_EQ(session.username, kTwoFactor.username);
    EXPECT_FALSE(GV_TokenRestApiInfo.get().sToken.isEmpty());
    EXPECT_EQ(StoredToken(kTwoFactor.username), GV_TokenRestApiInfo.get().sToken);
}

TEST_F(AccountFunctions, AnEmptyCodeCanNeitherBeConfirmedNorAccepted) {
    bool okAfterSix = false, okAfterEmptying = true, stillOpenAfterEnter = false;
    dialog_test::onDialog(QStringLiteral("Form_OtpCodeRequest"), [&](QWidget* form) {
        auto* dialog = static_cast<TForm_OtpCodeRequest*>(form);
        QTest::keyClicks(dialog->scGPEdit_VerificationCode, QStringLiteral("123456"));
        okAfterSix = dialog->btnEnable->isEnabled();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(dialog->scGPEdit_VerificationCode, Qt::Key_Backspace);
        okAfterEmptying = dialog->btnEnable->isEnabled();
        dialog->btnEnable->click();  // disabled: no effect
        QTest::keyClick(dialog->scGPEdit_VerificationCode, Qt::Key_Return);
        stillOpenAfterEnter = dialog->isVisible();
        dialog->btnAnnulla->click();
    });
    const uint64_t before = Now();
    EXPECT_EQ(Check(kTwoFactor), AccountCheck::CodeCancelled);
    EXPECT_TRUE(okAfterSix);
    EXPECT_FALSE(okAfterEmptying);
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
    for (const JournalEntry& request : Requests(before))
        EXPECT_NE(request.path, "/rest/api/oauth/mfa/login") << "no code login without a code";
}

TEST_F(AccountFunctions, RefusalsDownLinksAndHostileAnswersGiveTheirCodesAndNoSession) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString password;
        AccountCheck code;
        bool requestSent;
    } cases[] = {
        {"wrong password (404)", [] {}, "not-the-password", AccountCheck::NoSuchAccount, true},
        {"server error (500)", [&] { Answer("POST", "/rest/api/oauth/clogin", R"({"error":"boom"})", 500); }, "",
         AccountCheck::ServerUnusable, true},
        {"malformed JSON", [&] { Answer("POST", "/rest/api/oauth/clogin", R"({"access_token":"t","expi)"); }, "",
         AccountCheck::ServerUnusable, true},
        {"no token in the answer", [&] { Answer("POST", "/rest/api/oauth/clogin", R"({"expires_in":"3600","roles":"Admin"})"); },
         "", AccountCheck::ServerUnusable, true},
        {"a refusal in a 200", [&] { Answer("POST", "/rest/api/oauth/clogin", R"({"message":"Bad credentials"})"); }, "",
         AccountCheck::ServerUnusable, true},
        {"huge validity",
         [&] {
             Answer("POST", "/rest/api/oauth/clogin",
                    R"({"access_token":"t","expires_in":"99999999999999999999","roles":"Admin","username":"ada@example.test"})");
         },
         "", AccountCheck::ServerUnusable, true},
        {"an answer nested too deep",
         [&] { Answer("POST", "/rest/api/oauth/clogin", QByteArray(5000, '[') + QByteArray(5000, ']')); }, "",
         AccountCheck::ServerUnusable, true},
        {"link down", [&] { Window.ClientStatus = CT_TClientState::Disconnected; }, "", AccountCheck::NotConnected, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Window.ClientStatus = CT_TClientState::Connected;
        Service.clearOverrides();
        test.prepare();
        const uint64_t before = Now();
        EXPECT_EQ(Check(kAdmin, test.password), test.code);
        EXPECT_EQ(LoginsSince(before), test.requestSent ? 1 : 0);
        EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
        EXPECT_TRUE(StoredToken(kAdmin.username).isEmpty());
    }
    Service.clearOverrides();

    // Without a window nothing can tell the link's state.
    EXPECT_EQ(MAF_CheckAccount(MainFormHandle<IStatusRole>(), kAdmin.username, kAdmin.password, false),
              AccountCheck::ServerUnusable);
}

TEST_F(AccountFunctions, TheTokenIsRenewedAnHourBeforeItsEndAndOnlyAnAcceptedLoginRenews) {
    ManualClock clock(QDateTime::currentDateTime());
    // Nobody logged in: usable, nothing asked.
    uint64_t before = Now();
    EXPECT_TRUE(MAF_CheckTokenExpiry());
    EXPECT_EQ(LoginsSince(before), 0);

    CT_TOperatorInfo session;
    session.sOperatorRole = QStringLiteral("Admin");
    session.username = kAdmin.username;
    GV_OperatorInfo = session;
    const TDateTime now = QDateTimeToDateTime(Clock::currentDateTime());
    const struct {
        const char* name;
        CT_TTokenRestApiInfo token;
        int logins;
    } cases[] = {
        {"young", {"cached", 7200, now}, 0},
        {"validity below an hour", {"cached", 3000, now}, 1},
        {"no cached token", {"", 7200, now}, 1},
    };
    ASSERT_TRUE(Databases.User->SetConfigValue("CurrentMA", JoinAccount(kAdmin.username, Encrypted(kAdmin)), 0));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GV_OperatorInfo = session;
        GV_TokenRestApiInfo = test.token;
        before = Now();
        EXPECT_TRUE(MAF_CheckTokenExpiry());
        EXPECT_EQ(LoginsSince(before), test.logins);
    }
    // An hour and a second before the end of a two-hour token it is renewed.
    GV_TokenRestApiInfo = CT_TTokenRestApiInfo{"cached", 7200, now};
    clock.advance(std::chrono::seconds(3601));
    before = Now();
    EXPECT_TRUE(MAF_CheckTokenExpiry());
    EXPECT_EQ(LoginsSince(before), 1);

    // Renewal answered 404 is a failure; without CurrentMA there is nothing to renew with.
    ASSERT_TRUE(Databases.User->SetConfigValue("CurrentMA", JoinAccount(kAdmin.username, EncryptWithMachineKey("bad")), 0));
    EXPECT_FALSE(MAF_RenewToken());
    Answer("POST", "/rest/api/oauth/clogin", R"({"error":"boom"})", 500);
    ASSERT_TRUE(Databases.User->SetConfigValue("CurrentMA", JoinAccount(kAdmin.username, Encrypted(kAdmin)), 0));
    EXPECT_FALSE(MAF_RenewToken());
    Service.clearOverrides();
    EXPECT_TRUE(MAF_RenewToken());
    ASSERT_TRUE(Databases.User->SetConfigValue("CurrentMA", QString(), 0));
    EXPECT_FALSE(MAF_RenewToken());
    EXPECT_TRUE(Log.text().contains("[MAF_RenewToken] Error get masteraccount from db"));
}

TEST_F(AccountFunctions, TheAddressBookSecondFactorUsesTheCookieItIsGiven) {
    // A login that asks for the second factor hands over its cookie, as the loaders get it.
    AnswerCodeDialog(nullptr);
    EXPECT_EQ(MAF_TestMasterAccount(kTwoFactor.username, Encrypted(kTwoFactor)), kAccountTestCodeCancelled);
    const QString name = MAF_CookieName(), value = MAF_CookieValue();
    ASSERT_FALSE(value.isEmpty());

    AnswerCodeDialog(nullptr);
    EXPECT_FALSE(MAF_Manage2FAForAddressBook(name, value));
    AnswerCodeDialog(FreshCode);
    EXPECT_TRUE(MAF_Manage2FAForAddressBook(name, value));
    EXPECT_FALSE(GV_TokenRestApiInfo.get().sToken.isEmpty());
    EXPECT_EQ(GV_OperatorInfo.get().username, kTwoFactor.username);
}

}  // namespace
