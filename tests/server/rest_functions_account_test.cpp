// The web API client's account operations against the local service over HTTPS on loopback: the
// account login with its second factor (by cookie, directly and behind a redirect), the one-time
// password, the second factor of hosts, what each request carries, and answers that are wrong,
// hostile or too large.

#include "local_web_api_fixture.h"

#include "server/rest_functions.h"
#include "tests/support/manual_clock.h"
#include "tools/localservice/account_routes.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using ordered_json = nlohmann::ordered_json;

// The RFC 6238 test secret.
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

const ServiceAccount kPlain{.username = "ada@example.test", .password = "pw-ada", .roles = "admin",
                            .idUser = "11", .idMasterAccount = "7", .maUsername = "master", .firstname = "Ada",
                            .lastname = "Lovelace", .email = "ada@example.test"};
const ServiceAccount kTwoFactor{.username = "bob@example.test", .password = "pw-bob", .roles = "user",
                                .idUser = "12", .totpSecret = kSecret};

// A code the authenticator does not show now.
QString WrongCode(const QString& right) {
    QString wrong = right;
    wrong[0] = QChar('0' + (right[0].digitValue() + 1) % 10);
    return wrong;
}

// A client object on a base address.
struct ClientOn : TRestFunctions2_0 {
    explicit ClientOn(const QString& base) { SetHostURL(base); }
};

class RestFunctionsAccountTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Service.onServiceThread([](LocalServiceCore& core) {
            core.state().accounts.add(kPlain);
            core.state().accounts.add(kTwoFactor);
        });
    }

    // The time stands still, so that a code read here is the code the service checks.
    ManualClock TestClock{QDateTime::currentDateTime()};
};

TEST_F(RestFunctionsAccountTest, EachOperationSendsItsPathCookieAndBodyInCatalogueOrder) {
    const struct {
        const char* name;
        bool onAccountBase;
        std::function<void(TRestFunctions2_0&)> call;
        QString path;
        QByteArray cookie;  // "(absent)" when none is sent
        QByteArray body;
    } cases[] = {
        {"TestLogin", true, [](auto& r) { r.TestLogin("u/1", "pä"); }, "/rest/api/oauth/clogin", "(absent)",
         R"({"username":"u/1","password":"pä","remember_me":"true"})"},
        {"GetOTP", true, [](auto& r) { r.GetOTP("u", "p", "111222333", "password"); }, "/rest/api/oauth/otp",
         "(absent)", R"({"username":"u","password":"p","requester":"111222333","grant_type":"password"})"},
        {"RequestOtpTokenMFALogin", false, [](auto& r) { r.RequestOtpTokenMFALogin("123456"); },
         "/rest/api/oauth/mfa/login", "zr_mfa=abc", R"({"totp_code":"123456"})"},
        {"RequestOtpTokenMFA", false, [](auto& r) { r.RequestOtpTokenMFA("{g}", "2", "654321"); },
         "/rest/api/computers/auth/mfa/check", "(absent)",
         R"({"id_pc":"{g}","id_remote":"2","validation_totp":"654321"})"},
        {"RequestEnableMFA", false, [](auto& r) { r.RequestEnableMFA("{d}", "3"); }, "/rest/api/computers/auth/mfa",
         "(absent)", R"({"id_pc":"{d}","id_remote":"3"})"},
        {"sendEnableMFA", false, [](auto& r) { r.sendEnableMFA("111111"); }, "/rest/api/computers/auth/mfa/enable",
         "zr_mfa=abc", R"({"validation_totp":"111111"})"},
        {"sendDisableMFA", false, [](auto& r) { r.sendDisableMFA("{d}", "3", "ab"); },
         "/rest/api/computers/auth/mfa/disable", "(absent)", R"({"id_pc":"{d}","id_remote":"3","crc":"ab"})"},
        {"login", false, [](auto& r) { r.login("u", "p"); }, "/api/oauth/token", "(absent)",
         R"({"username":"u","password":"p"})"},
        {"isClientAccountExist", false, [](auto& r) { r.isClientAccountExist("u", "p"); },
         "/api/clientaccounts/match/", "(absent)", R"({"username":"u","password":"p"})"},
    };
    for (const auto& test : cases) {
        TRestFunctions2_0 rest;
        rest.SetHostURL(test.onAccountBase ? AccountBase() : Base());
        rest.CookieNameRF("zr_mfa");
        rest.CookieValueRF("abc");
        test.call(rest);
        const JournalEntry request = LastRequest();
        EXPECT_EQ(request.verb, "POST") << test.name;
        EXPECT_EQ(request.path, test.path) << test.name;
        EXPECT_EQ(Header(request, "Cookie"), test.cookie) << test.name;
        EXPECT_EQ(Header(request, "Authorization"), "(absent)") << test.name;
        EXPECT_EQ(request.text.toUtf8(), test.body) << test.name;
    }
}

TEST_F(RestFunctionsAccountTest, AccountLoginFillsTheTokenAndTheAccount) {
    ClientOn rest(AccountBase());
    ASSERT_TRUE(rest.TestLogin(kPlain.username, kPlain.password)) << rest.getErrDescr().toStdString();
    EXPECT_FALSE(rest.AccessTokenRestApi().isEmpty());
    EXPECT_EQ(rest.getToken(), rest.AccessTokenRestApi());
    EXPECT_EQ(rest.ITokenRestApi(), 86400);
    EXPECT_EQ(rest.getRole(), "admin");
    EXPECT_EQ(rest.getIdUser(), "11");
    EXPECT_EQ(rest.getIDMasterAccount(), "7");
    EXPECT_EQ(rest.getMaUsername(), "master");
    EXPECT_EQ(rest.getAccountUsername(), kPlain.username);
    EXPECT_EQ(rest.Account()._email, kPlain.email);
    EXPECT_TRUE(rest.CookieNameRF().isEmpty());

    // A refusal is an error status: the description says so, the error code stays empty.
    ClientOn refused(AccountBase());
    EXPECT_FALSE(refused.TestLogin(kPlain.username, "wrong"));
    EXPECT_EQ(refused.GetstatusCode(), 404);
    EXPECT_EQ(refused.getErrID(), "");
    EXPECT_FALSE(refused.getErrDescr().isEmpty());
    EXPECT_TRUE(refused.AccessTokenRestApi().isEmpty());
}

TEST_F(RestFunctionsAccountTest, SecondFactorLoginCarriesTheCookieToANewObjectDirectlyAndByRedirect) {
    for (const bool byRedirect : {false, true}) {
        SCOPED_TRACE(byRedirect ? "by redirect" : "direct");
        Service.onServiceThread([byRedirect](LocalServiceCore& core) {
            core.state().switches.secondFactorByRedirect = byRedirect;
        });
        ClientOn first(AccountBase());
        EXPECT_FALSE(first.TestLogin(kTwoFactor.username, kTwoFactor.password));
        EXPECT_EQ(first.getErrID(), "Require2FA");
        EXPECT_EQ(first.getErrDescr(), "Require2FA");
        EXPECT_EQ(first.CookieNameRF(), kSecondFactorCookie);
        EXPECT_FALSE(first.CookieValueRF().isEmpty());
        EXPECT_TRUE(first.AccessTokenRestApi().isEmpty());
        EXPECT_EQ(first.RedirectUrlRF().contains("/rest/api/oauth/clogin/mfa?pending="), byRedirect);
        if (byRedirect) {
            EXPECT_EQ(LastRequest().verb, "GET") << "the redirect is followed with a GET";
        }

        TRestFunctions2_0 second;
        second.SetHostURL(Base());
        second.CookieNameRF(first.CookieNameRF());
        second.CookieValueRF(first.CookieValueRF());
        ASSERT_TRUE(second.RequestOtpTokenMFALogin(CurrentTotpCode(kSecret))) << second.getErrDescr().toStdString();
        EXPECT_FALSE(second.AccessTokenRestApi().isEmpty());
        EXPECT_EQ(second.getToken(), second.AccessTokenRestApi());
        EXPECT_EQ(second.ITokenRestApi(), 86400);
        EXPECT_EQ(second.getIdUser(), "12");

        // The token opens the account's address book.
        TRestFunctions2_0 book;
        book.SetHostURL(AccountBase());
        book.setAccessTokenRestApi(second.AccessTokenRestApi());
        EXPECT_TRUE(book.getOnlyGroups(0, 0).has_value());
        EXPECT_EQ(book.GetstatusCode(), 200);
    }

    ClientOn first(AccountBase());
    first.TestLogin(kTwoFactor.username, kTwoFactor.password);
    TRestFunctions2_0 wrong;
    wrong.SetHostURL(Base());
    wrong.CookieNameRF(first.CookieNameRF());
    wrong.CookieValueRF(first.CookieValueRF());
    EXPECT_FALSE(wrong.RequestOtpTokenMFALogin(WrongCode(CurrentTotpCode(kSecret))));
    EXPECT_TRUE(wrong.AccessTokenRestApi().isEmpty());
}

TEST_F(RestFunctionsAccountTest, LoginAnswersTheClientRefusesLeaveTheTokenAsItWas) {
    const struct {
        const char* name;
        QByteArray answer;
        bool result;
        QString errId;
        QString token;
        int lifetime;
    } cases[] = {
        {"token and lifetime", R"({"access_token":"new","expires_in":60,"roles":"r"})", true, "", "new", 60},
        {"lifetime as text", R"({"access_token":"new","expires_in":"60"})", true, "", "new", 60},
        {"no lifetime", R"({"access_token":"new"})", true, "", "new", 7},
        {"lifetime not an integer", R"({"access_token":"new","expires_in":"soon"})", false, "", "old", 7},
        {"lifetime a fraction", R"({"access_token":"new","expires_in":3600.5})", false, "", "old", 7},
        {"lifetime out of range", R"({"access_token":"new","expires_in":"99999999999"})", false, "", "old", 7},
        {"message beside a token", R"({"message":"Require2FA","access_token":"new","expires_in":"60"})", false,
         "Require2FA", "old", 7},
        {"refusal text", R"({"message":"Wrong password"})", false, "Wrong password", "old", 7},
        {"message of the wrong type", R"({"message":["Require2FA"]})", false, "", "old", 7},
        {"token of the wrong type", R"({"access_token":{"a":"b"}})", false, "", "old", 7},
        {"no members", "{}", false, "", "old", 7},
        {"no token: what came is kept all the same", R"({"expires_in":"60"})", false, "", "old", 60},
        {"not JSON", "<html>gateway</html>", false, "", "old", 7},
        {"truncated", R"({"access_token":"new)", false, "", "old", 7},
    };
    for (const auto& test : cases) {
        Answer("POST", "/rest/api/oauth/clogin", test.answer);
        ClientOn rest(AccountBase());
        rest.setAccessTokenRestApi("old");
        rest.ITokenRestApi(7);
        EXPECT_EQ(rest.TestLogin("u", "p"), test.result) << test.name;
        EXPECT_EQ(rest.getErrID(), test.errId) << test.name;
        EXPECT_EQ(rest.AccessTokenRestApi(), test.token) << test.name;
        EXPECT_EQ(rest.ITokenRestApi(), test.lifetime) << test.name;
    }
}

TEST_F(RestFunctionsAccountTest, SecondFactorLoginNeedsEveryMemberOfTheAnswer) {
    ordered_json full = {{"access_token", "t"}, {"expires_in", "60"}, {"roles", "r"}, {"id_user", "1"},
                         {"id_master_account", "2"}, {"ma_username", "m"}, {"firstname", "f"}, {"lastname", "l"},
                         {"username", "u"}, {"email", "e"}};
    ordered_json noEmail = full;
    noEmail.erase("email");
    ordered_json badLifetime = full;
    badLifetime["expires_in"] = "an hour";
    const struct {
        const char* name;
        ordered_json answer;
        bool result;
        QString errId;
    } cases[] = {
        {"complete", full, true, ""},
        {"no members", ordered_json::object(), false, ""},
        {"a member missing", noEmail, false, "EXCEPT"},
        {"lifetime not an integer", badLifetime, false, "EXCEPT"},
    };
    for (const auto& test : cases) {
        Answer("POST", "/rest/api/oauth/mfa/login", QByteArray::fromStdString(test.answer.dump()));
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_EQ(rest.RequestOtpTokenMFALogin("123456"), test.result) << test.name;
        EXPECT_EQ(rest.getErrID(), test.errId) << test.name;
        EXPECT_EQ(rest.AccessTokenRestApi(), test.result ? "t" : "") << test.name;
    }
}

TEST_F(RestFunctionsAccountTest, OneTimePasswordYieldsToTheSecondFactor) {
    const struct {
        const char* name;
        QByteArray answer;
        bool result;
        QString requireMfa;
        QString token;
    } cases[] = {
        {"message beside the password", R"({"message":"Require2FA","otp":"123456"})", true, "Require2FA", ""},
        {"password only", R"({"otp":"654321"})", true, "", "654321"},
        {"neither", R"({"other":"x"})", true, "", ""},
        {"no members", "{}", false, "", ""},
        {"password of the wrong type", R"({"otp":{"x":"1"}})", false, "", ""},
    };
    for (const auto& test : cases) {
        Answer("POST", "/rest/api/oauth/otp", test.answer);
        ClientOn rest(AccountBase());
        EXPECT_EQ(rest.GetOTP("u", "p", "111222333", "password"), test.result) << test.name;
        EXPECT_EQ(rest.ReguireMfa(), test.requireMfa) << test.name;
        EXPECT_EQ(rest.getToken(), test.token) << test.name;
    }

    Service.clearOverrides();
    ClientOn plain(AccountBase());
    EXPECT_TRUE(plain.GetOTP(kPlain.username, kPlain.password, "111222333", "password"));
    EXPECT_EQ(plain.getToken().size(), 6) << "the service's six digits";
    ClientOn twoFactor(AccountBase());
    EXPECT_TRUE(twoFactor.GetOTP(kTwoFactor.username, kTwoFactor.password, "111222333", "password"));
    EXPECT_EQ(twoFactor.ReguireMfa(), "Require2FA");
    EXPECT_EQ(twoFactor.CookieNameRF(), kSecondFactorCookie);
    EXPECT_TRUE(twoFactor.getToken().isEmpty());
}

TEST_F(RestFunctionsAccountTest, EmptyCookieIsStillSentAndTheLastCookieOfAnAnswerIsKept) {
    for (const auto& call : std::initializer_list<std::function<bool(TRestFunctions2_0&)>>{
             [](auto& r) { return r.sendEnableMFA("123456"); },
             [](auto& r) { return r.RequestOtpTokenMFALogin("123456"); }}) {
        const uint64_t before = Service.journal().lastSequence();
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_FALSE(call(rest));
        const std::vector<JournalEntry> sent = Requests(before);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Header(sent.front(), "Cookie"), "=");
    }

    Service.setOverride("POST", "/rest/api/oauth/clogin",
                        {.body = R"({"message":"Require2FA"})",
                         .headers = {{"Set-Cookie", "first=1; Path=/"}, {"Set-Cookie", "second=2; Path=/"}}});
    ClientOn rest(AccountBase());
    EXPECT_FALSE(rest.TestLogin("u", "p"));
    EXPECT_EQ(rest.CookieNameRF(), "second");
    EXPECT_EQ(rest.CookieValueRF(), "2");
}

TEST_F(RestFunctionsAccountTest, RedirectsAreBoundedAndOnlyToTheWeb) {
    const QString loop = QStringLiteral("/rest/api/loop");
    Service.setOverride("POST", "/rest/api/oauth/clogin", {.status = 302, .body = "{}", .headers = {{"Location", loop.toLatin1()}}});
    Service.setOverride("GET", loop, {.status = 302, .body = "{}", .headers = {{"Location", loop.toLatin1()}}});
    uint64_t before = Service.journal().lastSequence();
    ClientOn looping(AccountBase());
    EXPECT_FALSE(looping.TestLogin("u", "p"));
    EXPECT_EQ(Requests(before).size(), 6u) << "the login and five redirects";
    EXPECT_TRUE(looping.getErrDescr().contains("redirects"));

    Service.setOverride("POST", "/rest/api/oauth/clogin",
                        {.status = 302, .body = "{}", .headers = {{"Location", "file:///etc/passwd"}}});
    before = Service.journal().lastSequence();
    ClientOn elsewhere(AccountBase());
    EXPECT_FALSE(elsewhere.TestLogin("u", "p"));
    EXPECT_EQ(Requests(before).size(), 1u);
    EXPECT_TRUE(elsewhere.RedirectUrlRF().isEmpty());
}

TEST_F(RestFunctionsAccountTest, AnAnswerLargerThanTheLimitFailsWithoutBeingKept) {
    QByteArray huge = R"({"message":")";
    huge.append(QByteArray(WebApiExchange::kMaxAnswerBytes + 1024, 'x'));
    huge.append(R"("})");
    Answer("POST", "/rest/api/oauth/clogin", huge);
    ClientOn rest(AccountBase());
    EXPECT_FALSE(rest.TestLogin("u", "p"));
    EXPECT_TRUE(rest.getErrID().isEmpty());
    EXPECT_TRUE(rest.getErrDescr().contains("larger")) << rest.getErrDescr().toStdString();

    Answer("POST", "/rest/api/computers/auth/mfa", huge);
    TRestFunctions2_0 enrolment;
    enrolment.SetHostURL(Base());
    EXPECT_TRUE(enrolment.RequestEnableMFA("{d}", "1").isEmpty());
    EXPECT_EQ(enrolment.getErrID(), "EXCEPT");
}

TEST_F(RestFunctionsAccountTest, OperationsWithoutMembersInTheAnswerFail) {
    const struct {
        const char* name;
        QString path;
        std::function<bool(TRestFunctions2_0&)> call;
    } cases[] = {
        {"RequestOtpTokenMFA", "/rest/api/computers/auth/mfa/check",
         [](auto& r) { return !r.RequestOtpTokenMFA("g", "1", "2").isEmpty(); }},
        {"RequestEnableMFA", "/rest/api/computers/auth/mfa", [](auto& r) { return !r.RequestEnableMFA("g", "1").isEmpty(); }},
        {"sendEnableMFA", "/rest/api/computers/auth/mfa/enable", [](auto& r) { return r.sendEnableMFA("1"); }},
        {"sendDisableMFA", "/rest/api/computers/auth/mfa/disable", [](auto& r) { return r.sendDisableMFA("g", "1", "c"); }},
        {"login", "/api/oauth/token", [](auto& r) { return r.login("u", "p"); }},
        {"isClientAccountExist", "/api/clientaccounts/match/", [](auto& r) { return r.isClientAccountExist("u", "p"); }},
    };
    for (const auto& test : cases) {
        Answer("POST", test.path, "{}");
        TRestFunctions2_0 rest;
        rest.SetHostURL(Base());
        EXPECT_FALSE(test.call(rest)) << test.name;
        Answer("POST", test.path, "{}", 500);
        EXPECT_FALSE(test.call(rest)) << test.name;
        EXPECT_EQ(rest.getErrID(), "EXCEPT") << test.name;
        EXPECT_EQ(rest.GetStatusDescription(), "Generic error") << test.name;
    }
}

}  // namespace
