// Account login of the web API over HTTPS on loopback, with curl as the client: the token answer,
// refusals, hostile bodies, the second factor carried by a cookie, and bearer tokens that run
// out on the service clock.

#include "local_service_fixture.h"
#include "tests/support/manual_clock.h"
#include "tools/localservice/account_routes.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The RFC 6238 test secret, "12345678901234567890".
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

const ServiceAccount kPlain{.username = "ada@example.test", .password = "pw-ada", .roles = "admin",
                            .idUser = "11", .idMasterAccount = "7", .maUsername = "master", .firstname = "Ada",
                            .lastname = "Lovelace", .email = "ada@example.test"};
const ServiceAccount kTwoFactor{.username = "bob@example.test", .password = "pw-bob", .idUser = "12",
                                .totpSecret = kSecret};

QJsonObject Object(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

class AccountLoginTest : public LocalServiceTest {
protected:
    void SetUp() override {
        LocalServiceTest::SetUp();
        Service.onServiceThread([](LocalServiceCore& core) {
            core.state().accounts.add(kPlain);
            core.state().accounts.add(kTwoFactor);
            // A bearer operation of the test's own, to see tokens accepted and refused.
            core.routes().addSimple("GET", "/rest/api/whoami", [&core](const ServiceRequest& request) {
                const ServiceAccount* account = BearerAccount(core.state().accounts, request);
                return account ? HttpAnswer{.body = account->username.toUtf8()} : HttpAnswer{.status = 401, .body = "{}"};
            });
        });
    }

    CurlAnswer PostWithCookies(const QString& path, const QByteArray& body) {
        return Curl({"--cacert", Service.caFilePath(), "-b", Jar(), "-c", Jar(), "-D", Headers(), "-X", "POST",
                     "-H", "Content-Type: application/json", "--data-binary", QString::fromUtf8(body),
                     Service.apiUrl(path).toString()});
    }

    // Sends `body` byte for byte, through a file: a command-line argument would be made UTF-8.
    CurlAnswer PostRaw(const QString& path, const QByteArray& body) {
        QFile file(Folder.filePath("body"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        return Curl({"--cacert", Service.caFilePath(), "-X", "POST", "-H", "Content-Type: application/json",
                     "--data-binary", "@" + file.fileName(), Service.apiUrl(path).toString()});
    }

    CurlAnswer WhoAmI(const QString& token) {
        return Curl({"--cacert", Service.caFilePath(), "-H", "Authorization: Bearer " + token,
                     Service.apiUrl("/rest/api/whoami").toString()});
    }

    QString Login(const ServiceAccount& account) {
        const QJsonObject body{{"username", account.username}, {"password", account.password}, {"remember_me", "true"}};
        return Object(Post("/rest/api/oauth/clogin", QJsonDocument(body).toJson()).body)["access_token"].toString();
    }

    QByteArray LastHeaders() const {
        QFile file(Headers());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Jar() const { return Folder.filePath("cookies"); }
    QString Headers() const { return Folder.filePath("headers"); }

    ManualClock TestClock{QDateTime::fromSecsSinceEpoch(1234567890)};
    QTemporaryDir Folder;
};

TEST_F(AccountLoginTest, LoginAnswersTokenWithAccountMembersAsStrings) {
    const CurlAnswer answer = Post("/rest/api/oauth/clogin",
                                   R"({"username":"ada@example.test","password":"pw-ada","remember_me":"true"})");
    ASSERT_EQ(answer.status, 200) << answer.error.toStdString();
    const QJsonObject body = Object(answer.body);
    for (const char* key : {"access_token", "expires_in", "roles", "id_user", "id_master_account", "ma_username",
                            "firstname", "lastname", "username", "email"})
        EXPECT_TRUE(body[key].isString()) << key;
    EXPECT_EQ(body["expires_in"].toString(), "86400");
    EXPECT_EQ(body["id_master_account"].toString(), "7");
    EXPECT_EQ(WhoAmI(body["access_token"].toString()).body, "ada@example.test");
}

TEST_F(AccountLoginTest, RefusalsAndHostileBodiesGetTheirStatusAndTheServiceGoesOn) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        {"wrong password", R"({"username":"ada@example.test","password":"nope"})", 404},
        {"unknown account", R"({"username":"eve@example.test","password":"pw-ada"})", 404},
        {"password of another account", R"({"username":"ada@example.test","password":"pw-bob"})", 404},
        {"not JSON", "username=ada&password=pw-ada", 400},
        {"empty body", "", 400},
        {"array", R"(["ada@example.test","pw-ada"])", 400},
        {"member missing", R"({"username":"ada@example.test"})", 400},
        {"number where a string belongs", R"({"username":"ada@example.test","password":12})", 400},
        {"nested member", R"({"username":{"a":"b"},"password":"pw-ada"})", 400},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), 400},
        {"truncated", R"({"username":"ada@example.test","password":"pw-)", 400},
        {"invalid UTF-8", "{\"username\":\"\xff\xfe\",\"password\":\"pw-ada\"}", 400},
    };
    for (const auto& test : cases) {
        const CurlAnswer answer = PostRaw("/rest/api/oauth/clogin", test.body);
        EXPECT_EQ(answer.status, test.status) << test.name;
        EXPECT_EQ(answer.body, "{}") << test.name;
    }
    EXPECT_FALSE(Login(kPlain).isEmpty());
}

TEST_F(AccountLoginTest, SecondFactorTravelsByCookieAndTheCookieIsSpentByItsLogin) {
    const QByteArray credentials = R"({"username":"bob@example.test","password":"pw-bob","remember_me":"true"})";
    const CurlAnswer first = PostWithCookies("/rest/api/oauth/clogin", credentials);
    ASSERT_EQ(first.status, 200) << first.error.toStdString();
    EXPECT_EQ(Object(first.body), QJsonObject({{"message", "Require2FA"}}));
    EXPECT_TRUE(LastHeaders().contains("Set-Cookie: zr_mfa=")) << LastHeaders().toStdString();

    const QString code = CurrentTotpCode(kSecret);
    const QString wrongCode = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(PostWithCookies("/rest/api/oauth/mfa/login", R"({"totp_code":")" + wrongCode.toUtf8() + "\"}").body, "{}");
    EXPECT_EQ(Post("/rest/api/oauth/mfa/login", R"({"totp_code":")" + code.toUtf8() + "\"}").body, "{}")
        << "no cookie, no login";
    EXPECT_EQ(PostWithCookies("/rest/api/oauth/mfa/login", "{}").status, 400);

    const CurlAnswer second = PostWithCookies("/rest/api/oauth/mfa/login", R"({"totp_code":")" + code.toUtf8() + "\"}");
    const QJsonObject token = Object(second.body);
    EXPECT_EQ(token["username"].toString(), "bob@example.test");
    EXPECT_EQ(WhoAmI(token["access_token"].toString()).body, "bob@example.test");
    EXPECT_EQ(PostWithCookies("/rest/api/oauth/mfa/login", R"({"totp_code":")" + code.toUtf8() + "\"}").body, "{}");
}

TEST_F(AccountLoginTest, SecondFactorThroughARedirectSetsTheCookieOnTheFollowingGet) {
    Service.onServiceThread([](LocalServiceCore& core) { core.state().switches.secondFactorByRedirect = true; });
    // Without -X, curl turns the request after a 302 into a GET, as the program's client does.
    const CurlAnswer first = Curl({"--cacert", Service.caFilePath(), "-L", "-c", Jar(), "-D", Headers(),
                                   "-H", "Content-Type: application/json", "--data-binary",
                                   R"({"username":"bob@example.test","password":"pw-bob"})",
                                   Service.apiUrl("/rest/api/oauth/clogin").toString()});
    EXPECT_EQ(first.status, 200) << first.error.toStdString();
    EXPECT_EQ(Object(first.body), QJsonObject({{"message", "Require2FA"}}));
    EXPECT_TRUE(LastHeaders().contains("302")) << LastHeaders().toStdString();
    const QString code = CurrentTotpCode(kSecret);
    const CurlAnswer second = PostWithCookies("/rest/api/oauth/mfa/login", R"({"totp_code":")" + code.toUtf8() + "\"}");
    EXPECT_EQ(Object(second.body)["username"].toString(), "bob@example.test");
    EXPECT_EQ(Curl({"--cacert", Service.caFilePath(), Service.apiUrl("/rest/api/oauth/clogin/mfa?pending=0").toString()})
                  .status, 404);
}

TEST_F(AccountLoginTest, PendingSecondFactorRunsOutOnTheServiceClock) {
    PostWithCookies("/rest/api/oauth/clogin", R"({"username":"bob@example.test","password":"pw-bob"})");
    TestClock.advance(AccountBook::kPendingLoginLifetime);
    const QString code = CurrentTotpCode(kSecret);
    EXPECT_EQ(PostWithCookies("/rest/api/oauth/mfa/login", R"({"totp_code":")" + code.toUtf8() + "\"}").body, "{}");
}

TEST_F(AccountLoginTest, BearerOperationRefusesMissingForeignAndExpiredTokens) {
    const QString token = Login(kPlain);
    EXPECT_EQ(WhoAmI(token).status, 200);
    EXPECT_EQ(WhoAmI("").status, 401);
    EXPECT_EQ(WhoAmI(token + "0").status, 401);
    EXPECT_EQ(Curl({"--cacert", Service.caFilePath(), Service.apiUrl("/rest/api/whoami").toString()}).status, 401);
    TestClock.advance(AccountBook::kTokenLifetime - std::chrono::seconds(1));
    EXPECT_EQ(WhoAmI(token).status, 200);
    TestClock.advance(std::chrono::seconds(1));
    EXPECT_EQ(WhoAmI(token).status, 401);
    EXPECT_EQ(WhoAmI(Login(kPlain)).status, 200) << "a new login issues a new token";
}

TEST(TotpTest, CodesOfTheReferenceSecret) {
    const QByteArray secret = "12345678901234567890";
    ASSERT_EQ(DecodeBase32(kSecret), secret);
    EXPECT_EQ(DecodeBase32(kSecret.toLower() + "===="), secret);
    // The last six digits of the published eight-digit SHA-1 codes.
    EXPECT_EQ(TotpCode(secret, 59), "287082");
    EXPECT_EQ(TotpCode(secret, 1111111109), "081804");
    EXPECT_EQ(TotpCode(secret, 1234567890), "005924");
    EXPECT_EQ(TotpCode(secret, 2000000000), "279037");
}

TEST(TotpTest, SecretsThatAreNotBase32AreRefused) {
    for (const QString& text : {QStringLiteral("GEZ1"), QStringLiteral("GEZ8"), QStringLiteral("GE-Z"),
                                QStringLiteral("GEZÄ")})
        EXPECT_FALSE(DecodeBase32(text).has_value()) << text.toStdString();
    EXPECT_TRUE(CurrentTotpCode("not base32!").isEmpty());
    EXPECT_FALSE(TotpCodeMatches("not base32!", ""));
}

TEST(AccountsFixtureTest, ReadsAccountsAndRefusesMalformedFixtures) {
    const auto accounts = ParseAccountsFixture(
        R"({"accounts":[{"username":"a","password":"p","id_user":"1","totp_secret":"GEZA"},{"username":"b","password":"q"}]})");
    ASSERT_TRUE(accounts.has_value());
    ASSERT_EQ(accounts->size(), 2u);
    EXPECT_EQ((*accounts)[0].idUser, "1");
    EXPECT_EQ((*accounts)[0].totpSecret, "GEZA");
    EXPECT_TRUE((*accounts)[1].totpSecret.isEmpty());

    for (const QByteArray& hostile : {
             QByteArray("{}"),
             QByteArray(R"({"accounts":{}})"),
             QByteArray(R"({"accounts":["a"]})"),
             QByteArray(R"({"accounts":[{"username":"a"}]})"),
             QByteArray(R"({"accounts":[{"username":"a","password":1}]})"),
             QByteArray(R"({"accounts":[{"username":"a","password":"p","roles":[]}]})"),
             QByteArray(R"({"accounts":[[[]]]})"),
             QByteArray("not json"),
         })
        EXPECT_FALSE(ParseAccountsFixture(hostile).has_value()) << hostile.toStdString();
}

}  // namespace
