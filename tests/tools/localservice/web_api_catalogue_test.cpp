// The web API's catalogue over HTTPS on loopback, with a plain QNetworkAccessManager trusting
// the service's CA as the client: every operation at its verb and path, its token rule and the
// shape of its answer; the host's second factor; the address-book search; the operator keys of
// the signalling login; the answers a test bends.

#include "foundation/xor_hex_scrambler.h"
#include "local_service_fixture.h"
#include "tests/support/manual_clock.h"
#include "tools/localservice/address_book.h"
#include "tools/localservice/host_second_factor_routes.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"
#include "web_api_client.h"

#include <QElapsedTimer>
#include <QUrlQuery>

namespace {

using ordered_json = nlohmann::ordered_json;

const QString kDeviceGuid = QStringLiteral("{00000000-0000-4000-8000-000000000001}");  // the scripted client's
const QString kHostPassword = QStringLiteral("host-pass-1");
const QString kBookHostName = QStringLiteral("Rechner Müller");
const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

const ServiceAccount kOperator{.username = "op@example.test", .password = "pw-op", .roles = "admin",
                               .idUser = "21", .idMasterAccount = "7", .maUsername = "master",
                               .firstname = "Olga", .lastname = "Petrova", .email = "op@example.test"};
const ServiceAccount kTwoFactorOperator{.username = "tf@example.test", .password = "pw-tf", .idUser = "22",
                                        .idMasterAccount = "8", .totpSecret = kSecret};

ordered_json Parse(const QByteArray& body) { return ordered_json::parse(body.toStdString(), nullptr, false); }
std::string S(const QString& text) { return text.toStdString(); }
QByteArray Body(const ordered_json& json) { return QByteArray::fromStdString(json.dump()); }

// Every value a string, except arrays, the members the client converts to integers and the
// members that may be null.
bool ValuesAreText(const ordered_json& value, const std::string& key = {}) {
    static const std::set<std::string> kNumbers = {"num_computers", "is_protected", "status", "is_host_connected",
                                                   "service_remote", "message_type", "priority", "receiver_type",
                                                   "occurrences"};
    static const std::set<std::string> kNullable = {"pcsett_description", "pcsett_name", "pcsett_orgname", "mac_address"};
    if (value.is_string())
        return true;
    if (value.is_null())
        return kNullable.contains(key);
    if (value.is_number_integer())
        return kNumbers.contains(key);
    if (value.is_array())
        return std::all_of(value.begin(), value.end(), [](const ordered_json& element) { return ValuesAreText(element); });
    if (value.is_object())
        return std::all_of(value.items().begin(), value.items().end(),
                           [](const auto& member) { return ValuesAreText(member.value(), member.key()); });
    return false;
}

class WebApiCatalogueTest : public LocalServiceTest {
protected:
    void SetUp() override {
        LocalServiceTest::SetUp();
        Api.trust(Service.caFilePath());
        Service.onServiceThread([](LocalServiceCore& core) {
            core.state().accounts.add(kOperator);
            core.state().accounts.add(kTwoFactorOperator);
        });
        Host = LoggedIn(kHostPassword);
        HostGuid = Service.computer(Host->id())->guid;
        ordered_json answer;
        Controller = OperatorLoggedIn({.operatorUser = kOperator.username, .operatorPassword = kOperator.password},
                                      &answer);
        ControllerGuid = QString::fromStdString(answer.value("guid_remote", ""));
        Token = QString::fromStdString(answer.value("access_token", ""));
        ASSERT_FALSE(Token.isEmpty()) << answer.dump();
        SetBook();
    }

    // A logged-in installation that signs in the operator of `identity`; its login answer.
    std::unique_ptr<ScriptedSignallingClient> OperatorLoggedIn(const InstallationIdentity& identity, ordered_json* answer) {
        auto client = Client();
        EXPECT_TRUE(client->open());
        *answer = client->login(identity).frame;
        return client;
    }

    void SetBook() {
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(kHostPassword.toUtf8(), QCryptographicHash::Sha256).toHex());
        const ordered_json book = {
            {"groups",
             {{{"owner", "7"}, {"id_group", "1"}, {"name_group", "Büro"}, {"default", "1"}, {"address_group", "Hof 1"},
               {"computers",
                {{{"id_remote", S(Host->id())}, {"name", S(kBookHostName)}, {"pc_name", "PC1"},
                  {"description", "Empfang"}, {"password_remote", S(digest)}, {"is_protected", 1}, {"status", "1"},
                  {"service_remote", 0}}}}},
              {{"owner", "7"}, {"id_group", "2"}, {"name_group", "Lab"},
               {"computers", {{{"id_remote", "555555555"}, {"name", "Lab box"}, {"description", "bench"}}}}},
              {{"owner", "9"}, {"id_group", "3"}, {"name_group", "Other"},
               {"computers", {{{"id_remote", "666666666"}, {"name", "Foreign Müller"}}}}}}}};
        auto groups = ParseAddressBookFixture(Body(book));
        ASSERT_TRUE(groups.has_value());
        Service.onServiceThread([&](LocalServiceCore& core) { core.state().addressBook.set(std::move(*groups)); });
    }

    QUrl Url(const QString& pathAndQuery) const { return Service.apiUrl(pathAndQuery); }

    ordered_json WhereIsHost(const QString& password, const QString& token = {}) {
        const WebApiReply reply = Api.send("POST", Url("/api/computers/whereisthehost"),
                                           Body({{"id_remote", S(Host->id())}, {"password_remote", S(password)},
                                                 {"id_computer", S(ControllerGuid)}, {"hashed_password", "0"},
                                                 {"token", S(token)}}));
        EXPECT_EQ(reply.status, 200);
        return Parse(reply.body);
    }

    ordered_json ControlConnectBody() const {
        ordered_json body = ordered_json::object();
        for (const char* key : {"id_remote", "password_remote", "gateway_id", "target_host_id", "version_remote",
                                "country", "language", "ipaddress_lan", "os_version_number", "os_version_full",
                                "computer_name", "computer_descr", "organization_name", "device", "device_guid",
                                "remote_guid", "master_account_id", "username", "id_user"})
            body[key] = "";
        body["target_host_id"] = S(Host->id());
        return body;
    }

    ordered_json StatsBody() const {
        ordered_json body = ordered_json::object();
        for (const char* key : {"id_remote_host", "guid_remote_host", "candidate_type_host", "candidate_protocol_host",
                                "candidate_ip_host", "ip_wan_host", "id_remote_control", "guid_remote_control",
                                "candidate_type_control", "candidate_ip_control", "candidate_protocol_control",
                                "ip_wan_control", "id_user"})
            body[key] = "x";
        return body;
    }

    ManualClock TestClock{QDateTime::fromSecsSinceEpoch(1234567890)};
    WebApiClient Api;
    std::unique_ptr<ScriptedSignallingClient> Host;
    std::unique_ptr<ScriptedSignallingClient> Controller;
    QString HostGuid;
    QString ControllerGuid;
    QString Token;
};

struct Operation {
    std::string name;
    QByteArray verb;
    QString path;
    ordered_json body;  // null: no body
    bool bearer;
    std::vector<std::string> keys;  // members the answer must have; empty: {}
};

TEST_F(WebApiCatalogueTest, EveryOperationAtItsVerbAndPathWithItsTokenRuleAndAnswerShape) {
    const WebApiReply connected = Api.send("POST", Url("/api/computers/controlconnecthost"), Body(ControlConnectBody()));
    ASSERT_EQ(connected.status, 200) << connected.errorText.toStdString();
    const QString session = QString::fromStdString(Parse(connected.body)["idsession"]);
    const QString stats =
        QString::fromStdString(Parse(Api.send("POST", Url("/rest/api/connectionstats"), Body(StatsBody())).body)["id"]);
    const QByteArray filter = QStringLiteral("müller").toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                                        QByteArray::OmitTrailingEquals);
    const std::string host = S(Host->id());
    const std::vector<Operation> catalogue = {
        {"where-is-host", "POST", "/api/computers/whereisthehost",
         {{"id_remote", host}, {"password_remote", S(kHostPassword)}, {"id_computer", S(ControllerGuid)},
          {"hashed_password", "0"}, {"token", ""}},
         false, {"id", "id_remote", "device", "is_onbook", "version_remote"}},
        {"whois", "POST", "/api/whois", {{"id_remote", host}}, false,
         {"computer_descr", "computer_name", "country", "ipaddress_lan", "ipaddress_public", "language", "username",
          "screen_height", "screen_width", "device"}},
        {"control connect", "POST", "/api/computers/controlconnecthost", ControlConnectBody(), false,
         {"pcsett_description", "pcsett_name", "pcsett_orgname", "computer_descr", "computer_name", "country",
          "ipaddress_public", "version_remote", "service", "device", "idsession", "cpu", "ram", "num_monitor",
          "notallowaddaddressbook", "allowonlyviewing", "active_monitor", "id_host", "mac_address"}},
        {"control disconnect", "POST", "/api/controldisconnecthost",
         {{"id_remote", "1"}, {"guid_remote", "g"}, {"target_host_id", host}, {"effective_time", "5"},
          {"session_id", S(session)}},
         false, {"result"}},
        {"note", "POST", "/rest/api/notes", {{"id_session", S(session)}, {"note", "fixed"}, {"hide_customer", "0"}},
         true, {"result", "id_note"}},
        {"statistics", "POST", "/rest/api/connectionstats", StatsBody(), false, {"id"}},
        {"end of statistics", "PUT", "/rest/api/connectionstats/" + stats, nullptr, false, {"result"}},
        {"relay servers", "GET", "/rest/api/iceservers", nullptr, false, {"iceservers"}},
        {"version", "POST", "/api/getversion", {{"ver", "x64"}, {"beta", "0"}}, false,
         {"number", "priority", "link", "major", "minor", "release", "build", "is_beta", "date_of_release"}},
        {"marketing", "GET", "/rest/api/messages/marketing?l=0&version=4.8.0.1&client=true", nullptr, false,
         {"marketing_notifications"}},
        {"public address", "GET", "/rest/api/computers/pubip/127.0.0.1", nullptr, true, {"hosts"}},
        {"online states", "PUT", "/rest/api/computers/isonline?id_list=" + Host->id() + "%7C555555555", nullptr, true,
         {host, "555555555"}},
        {"account login", "POST", "/rest/api/oauth/clogin",
         {{"username", S(kOperator.username)}, {"password", S(kOperator.password)}, {"remember_me", "true"}}, false,
         {"access_token", "expires_in", "roles", "id_user", "id_master_account", "ma_username", "firstname",
          "lastname", "username", "email"}},
        {"second factor without its cookie", "POST", "/rest/api/oauth/mfa/login", {{"totp_code", "123456"}}, false, {}},
        {"one-time password", "POST", "/rest/api/oauth/otp",
         {{"username", S(kOperator.username)}, {"password", S(kOperator.password)}, {"requester", host},
          {"grant_type", "password"}},
         false, {"otp"}},
        {"enrolment", "POST", "/rest/api/computers/auth/mfa", {{"id_pc", S(kDeviceGuid)}, {"id_remote", host}}, false,
         {"auth_uri"}},
        {"host code of a host without it", "POST", "/rest/api/computers/auth/mfa/check",
         {{"id_pc", S(HostGuid)}, {"id_remote", host}, {"validation_totp", "123456"}}, false, {}},
        {"enable without an enrolment", "POST", "/rest/api/computers/auth/mfa/enable", {{"validation_totp", "1"}},
         false, {}},
        {"disable", "POST", "/rest/api/computers/auth/mfa/disable",
         {{"id_pc", S(kDeviceGuid)}, {"id_remote", host}, {"crc", S(TwoFactorDisableCheck(kDeviceGuid, Host->id()))}},
         false, {"result"}},
        {"groups", "GET", "/rest/api/groupslite?online=0&notindefgroup=0", nullptr, true, {"groups"}},
        {"bare groups", "GET", "/rest/api/groupslite?ultra=true", nullptr, true, {"groups"}},
        {"computers of a group", "GET", "/rest/api/computers/group/1?online=0", nullptr, true, {"computers"}},
        {"search", "GET", "/rest/api/computers?filter=" + QString::fromLatin1(filter) + "&online=0&notindefgroup=0",
         nullptr, true, {"computers", "groups"}},
        {"detailed groups", "GET", "/rest/api/groups/", nullptr, true, {"groups"}},
        {"first identifier", "POST", "/api/computers/first", {{"id_remote", ""}}, false, {"id_remote"}},
        {"update host", "POST", "/api/computers/updatehost", {{"id_remote", host}}, false, {"id_remote", "guid_remote"}},
        {"single relay server", "POST", "/api/computers/getcoturn", nullptr, false, {"host_ws_ip", "turn_pwd"}},
        {"crash reports", "POST", "/rest/api/errors", {{"crashreports", "[]"}}, false, {"result"}},
        {"account match", "POST", "/api/clientaccounts/match/",
         {{"username", S(kOperator.username)}, {"password", S(kOperator.password)}}, false, {"result"}},
    };
    const auto call = [&](const Operation& operation, const QString& token) {
        const QByteArray body = operation.body.is_null() ? QByteArray() : Body(operation.body);
        return token.isNull() ? Api.send(operation.verb, Url(operation.path), body)
                              : Api.bearer(operation.verb, Url(operation.path), token, body);
    };
    for (const Operation& operation : catalogue) {
        const WebApiReply reply = call(operation, operation.bearer ? Token : QString());
        ASSERT_EQ(reply.status, 200) << operation.name << " " << reply.body.toStdString() << reply.errorText.toStdString();
        const ordered_json answer = Parse(reply.body);
        ASSERT_TRUE(answer.is_object()) << operation.name;
        EXPECT_EQ(answer.size() == 0, operation.keys.empty()) << operation.name << " " << answer.dump();
        for (const std::string& key : operation.keys)
            EXPECT_TRUE(answer.contains(key)) << operation.name << " lacks " << key << ": " << answer.dump();
        EXPECT_TRUE(ValuesAreText(answer)) << operation.name << " " << answer.dump();
        if (operation.bearer)
            EXPECT_EQ(call(operation, QString()).status, 401) << operation.name << " without a token";
    }

    TestClock.advance(AccountBook::kTokenLifetime);
    for (const Operation& operation : catalogue)
        if (operation.bearer)
            EXPECT_EQ(call(operation, Token).status, 401) << operation.name << " after the token's lifetime";
    EXPECT_EQ(Api.send("POST", Url("/rest/api/oauth/clogin"),
                       Body({{"username", S(kOperator.username)}, {"password", "wrong"}, {"remember_me", "true"}}))
                  .status,
              404);
}

TEST_F(WebApiCatalogueTest, BodiesThatAreNotObjectsOfStringsWithTheMembersNeededAnswer400) {
    const struct {
        const char* path;
        QByteArray body;
    } cases[] = {
        {"/api/computers/whereisthehost", "not json"},
        {"/api/computers/whereisthehost", R"({"id_remote":"1"})"},
        {"/api/whois", "[]"},
        {"/api/computers/controlconnecthost", R"({"target_host_id":"1"})"},
        {"/api/controldisconnecthost", QByteArray(5000, '[')},
        {"/rest/api/connectionstats", R"({"id_remote_host":1})"},
        {"/api/getversion", ""},
        {"/rest/api/computers/auth/mfa", R"({"id_pc":{"a":"b"},"id_remote":"1"})"},
        {"/rest/api/computers/auth/mfa/check", "{\"id_pc\":\"\xff\",\"id_remote\":\"1\",\"validation_totp\":\"1\"}"},
        {"/rest/api/computers/auth/mfa/disable", R"({"id_pc":"1","id_remote":"1"})"},
        {"/rest/api/oauth/otp", R"({"username":"a","password":"b"})"},
    };
    for (const auto& test : cases) {
        const WebApiReply reply = Api.send("POST", Url(test.path), test.body);
        EXPECT_EQ(reply.status, 400) << test.path << " " << test.body.toStdString();
        EXPECT_EQ(reply.body, "{}") << test.path;
    }
    ordered_json unknownTarget = ControlConnectBody();
    unknownTarget["target_host_id"] = "100000009";
    EXPECT_EQ(Api.send("POST", Url("/api/computers/controlconnecthost"), Body(unknownTarget)).status, 404)
        << "an unknown target";
    EXPECT_EQ(Parse(Api.send("POST", Url("/api/whois"), R"({"id_remote":"100000009"})").body), ordered_json::object());
    EXPECT_EQ(WhereIsHost(kHostPassword)["id_remote"], S(Host->id())) << "the service goes on";
}

TEST_F(WebApiCatalogueTest, HostSecondFactorFromEnrolmentToSingleUseTokens) {
    const WebApiReply enrolment = Api.send("POST", Url("/rest/api/computers/auth/mfa"),
                                           Body({{"id_pc", S(kDeviceGuid)}, {"id_remote", S(Host->id())}}));
    const QString uri = QString::fromStdString(Parse(enrolment.body).value("auth_uri", ""));
    const QString prefix = "otpauth://totp/Zandrex%20Remote:" + Host->id() + "?secret=";
    ASSERT_TRUE(uri.startsWith(prefix)) << uri.toStdString();
    ASSERT_TRUE(uri.endsWith("&issuer=Zandrex%20Remote")) << uri.toStdString();
    const QString secret = uri.mid(prefix.size()).section('&', 0, 0);
    ASSERT_TRUE(DecodeBase32(secret).has_value());
    const QList<QByteArray> cookies = enrolment.headerValues("set-cookie");
    ASSERT_EQ(cookies.size(), 1);
    const QByteArray cookie = cookies.first().split(';').first();
    const auto enable = [&](const QString& code) {
        return Parse(Api.send("POST", Url("/rest/api/computers/auth/mfa/enable"),
                              Body({{"validation_totp", S(code)}}), {{"Cookie", cookie}})
                         .body);
    };
    const QString code = CurrentTotpCode(secret);
    EXPECT_EQ(enable(code == "000000" ? "111111" : "000000"), ordered_json::object());
    EXPECT_EQ(Parse(Api.send("POST", Url("/rest/api/computers/auth/mfa"),
                             Body({{"id_pc", "{another-device}"}, {"id_remote", S(Host->id())}}))
                        .body),
              ordered_json::object())
        << "another installation cannot enrol this computer";
    EXPECT_EQ(enable(code), ordered_json({{"result", "ok"}}));

    EXPECT_EQ(WhereIsHost("wrong"), ordered_json({{"err", "HNOTF"}})) << "the password is checked first";
    const ordered_json required = WhereIsHost(kHostPassword);
    EXPECT_EQ(required, ordered_json({{"err", "MFA_REQUIRED"}, {"id", S(HostGuid)}, {"id_remote", S(Host->id())},
                                      {"device", "PC"}, {"version_remote", "4.8.0.1"}}));
    EXPECT_EQ(WhereIsHost(kHostPassword, "forged")["err"], "MFA_INVALID");

    const auto check = [&](const QString& given) {
        return Parse(Api.send("POST", Url("/rest/api/computers/auth/mfa/check"),
                              Body({{"id_pc", required["id"]}, {"id_remote", required["id_remote"]},
                                    {"validation_totp", S(given)}}))
                         .body);
    };
    EXPECT_EQ(check("12345"), ordered_json::object());
    const QString token = QString::fromStdString(check(CurrentTotpCode(secret)).value("token", ""));
    ASSERT_FALSE(token.isEmpty());
    const ordered_json found = WhereIsHost(kHostPassword, token);
    EXPECT_EQ(found["id_remote"], S(Host->id()));
    EXPECT_FALSE(found.contains("err"));
    const QString init = Controller->peerMessage(Host->id(), "init");
    Controller->send(init);
    EXPECT_EQ(Host->awaitExactly(init), init) << "the host was granted";
    EXPECT_EQ(WhereIsHost(kHostPassword, token)["err"], "MFA_INVALID") << "a token works once";

    const QString late = QString::fromStdString(check(CurrentTotpCode(secret)).value("token", ""));
    TestClock.advance(HostSecondFactor::kTokenLifetime);
    EXPECT_EQ(WhereIsHost(kHostPassword, late)["err"], "MFA_INVALID") << "a token runs out";

    const auto disable = [&](const QString& crc) {
        return Parse(Api.send("POST", Url("/rest/api/computers/auth/mfa/disable"),
                              Body({{"id_pc", S(kDeviceGuid)}, {"id_remote", S(Host->id())}, {"crc", S(crc)}}))
                         .body);
    };
    EXPECT_EQ(disable(TwoFactorDisableCheck(kDeviceGuid, "100000009")), ordered_json::object());
    EXPECT_EQ(disable(TwoFactorDisableCheck(kDeviceGuid, Host->id()).toUpper()), ordered_json({{"result", "ok"}}));
    EXPECT_FALSE(WhereIsHost(kHostPassword).contains("err"));
}

TEST_F(WebApiCatalogueTest, RelayPasswordsTravelScrambledWithTheSharedTable) {
    const ordered_json answer = Parse(Api.send("GET", Url("/rest/api/iceservers")).body);
    ASSERT_EQ(answer["iceservers"].size(), 1u);
    const QString scrambled = QString::fromStdString(answer["iceservers"][0]["cr_password"]);
    EXPECT_NE(scrambled, "zandrex");
    EXPECT_EQ(DecryptXorHex(scrambled), "zandrex");
}

TEST_F(WebApiCatalogueTest, SearchDecodesItsFilterAndFindsNamesIdentifiersAndDescriptionsOfTheOwnBook) {
    const auto search = [&](const QString& text, const QString& online = "0") {
        const QByteArray filter = text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return Parse(Api.bearer("GET", Url("/rest/api/computers?filter=" + filter + "&online=" + online +
                                           "&notindefgroup=0"),
                                Token)
                         .body);
    };
    const auto ids = [](const ordered_json& answer) {
        std::vector<std::string> found;
        for (const ordered_json& computer : answer["computers"])
            found.push_back(computer["id_remote"]);
        return found;
    };
    const std::string host = S(Host->id());
    EXPECT_EQ(ids(search("MÜLLER")), std::vector<std::string>{host}) << "not the other account's Müller";
    EXPECT_EQ(ids(search("empfang")), std::vector<std::string>{host});
    EXPECT_EQ(ids(search("55555")), std::vector<std::string>{"555555555"});
    EXPECT_EQ(ids(search("e")), (std::vector<std::string>{host, "555555555"}));
    EXPECT_EQ(ids(search("e", "1")), std::vector<std::string>{host}) << "online only";
    const ordered_json found = search("müller");
    EXPECT_EQ(found["groups"], ordered_json::parse(R"([{"id_group":"1","name_group":"Büro","num_computers":1}])"));
    EXPECT_EQ(found["computers"][0]["is_protected"], 1);
    EXPECT_EQ(found["computers"][0]["is_host_connected"], 1);
    EXPECT_EQ(Api.bearer("GET", Url("/rest/api/computers?filter=bQ==&online=0"), Token).status, 400) << "padding";
    EXPECT_EQ(Api.bearer("GET", Url("/rest/api/computers?filter=_w&online=0"), Token).status, 400) << "not UTF-8";

    Service.onServiceThread([](LocalServiceCore& core) { core.state().switches.numbersAsText = true; });
    EXPECT_EQ(search("müller")["computers"][0]["is_protected"], "1");
    EXPECT_EQ(Parse(Api.bearer("GET", Url("/rest/api/groupslite?online=0&notindefgroup=1"), Token).body),
              ordered_json::parse(R"({"groups":[{"id_group":"2","name_group":"Lab","num_computers":"1"}]})"));
    EXPECT_EQ(Api.bearer("GET", Url("/rest/api/computers/group/3?online=0"), Token).status, 404)
        << "another account's group";
}

TEST_F(WebApiCatalogueTest, IsOnlineReadsTheListRawOrPercentEncoded) {
    const QString list = Host->id() + "|555555555|" + Controller->id();
    QString encoded = list;
    encoded.replace("|", "%7C");
    const WebApiReply viaQt = Api.bearer("PUT", Url("/rest/api/computers/isonline?id_list=" + encoded), Token);
    const CurlAnswer raw = Curl({"--cacert", Service.caFilePath(), "-X", "PUT", "-H", "Authorization: Bearer " + Token,
                                 Url("/rest/api/computers/isonline").toString() + "?id_list=" + list});
    EXPECT_EQ(Parse(viaQt.body), Parse(raw.body));
    EXPECT_EQ(Parse(raw.body)[S(Host->id())], "true");
    EXPECT_EQ(Parse(raw.body)["555555555"], "false");
    EXPECT_EQ(Parse(raw.body)[S(Controller->id())], "true");
}

TEST_F(WebApiCatalogueTest, SignallingLoginOfAnOperatorCarriesTheOperatorKeysAndAWorkingToken) {
    ordered_json plain;
    const auto anonymous = OperatorLoggedIn({}, &plain);
    EXPECT_FALSE(plain.contains("access_token"));
    EXPECT_EQ(plain["result"], "authorized");

    ordered_json refused;
    const auto wrong = OperatorLoggedIn({.operatorUser = kOperator.username, .operatorPassword = "nope"}, &refused);
    EXPECT_FALSE(refused.contains("access_token"));

    ordered_json byToken;
    const auto again = OperatorLoggedIn({.token = Token}, &byToken);
    std::vector<std::string> keys;
    for (const auto& [key, value] : byToken.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"msg", "type", "result", "id_remote", "guid_remote", "your_ip",
                                              "access_token", "expires_in", "roles", "id_user", "id_master_account",
                                              "ma_username", "firstname", "lastname", "username", "email",
                                              "addressbooks", "iceservers", "info_version"}));
    EXPECT_EQ(byToken["id_master_account"], "7");
    const QString fresh = QString::fromStdString(byToken["access_token"]);
    EXPECT_EQ(Api.bearer("GET", Url("/rest/api/groups/"), fresh).status, 200);

    ordered_json twoFactor;
    const auto second = OperatorLoggedIn(
        {.operatorUser = kTwoFactorOperator.username, .operatorPassword = kTwoFactorOperator.password}, &twoFactor);
    EXPECT_FALSE(twoFactor.contains("access_token")) << "a password alone never passes a second factor";

    // The operator's book holds the host: as the client reads it, "0" means on the book.
    EXPECT_EQ(WhereIsHost(kHostPassword)["is_onbook"], "0");
    ControllerGuid = QString::fromStdString(plain["guid_remote"]);
    EXPECT_EQ(WhereIsHost(kHostPassword)["is_onbook"], "1");
}

TEST_F(WebApiCatalogueTest, OverridesBendStatusBodyHeadersRedirectDelayAndCompression) {
    Service.setOverride("POST", "/api/whois", {.status = 503, .body = "{}"});
    EXPECT_EQ(Api.send("POST", Url("/api/whois"), "{}").status, 503);
    Service.setOverride("GET", "/rest/api/iceservers", {.body = "{}"});
    EXPECT_EQ(Api.send("GET", Url("/rest/api/iceservers")).body, "{}");
    Service.setOverride("GET", "/rest/api/computers/group/", {.body = R"({"computers":[]})"});
    EXPECT_EQ(Api.send("GET", Url("/rest/api/computers/group/42?online=0")).body, R"({"computers":[]})")
        << "an override of a parameterised operation covers every parameter";

    Service.setOverride("POST", "/rest/api/oauth/clogin",
                        {.body = R"({"message":"Require2FA"})",
                         .headers = {{"Set-Cookie", "first=1; Path=/"}, {"Set-Cookie", "second=2; Path=/"}}});
    QList<QByteArray> cookies;
    for (const QByteArray& value : Api.send("POST", Url("/rest/api/oauth/clogin"), "{}").headerValues("set-cookie"))
        cookies += value.split('\n');
    ASSERT_EQ(cookies.size(), 2);
    EXPECT_TRUE(cookies[0].startsWith("first=1"));
    EXPECT_TRUE(cookies[1].startsWith("second=2"));

    Service.setOverride("POST", "/rest/api/oauth/otp", {.status = 302, .body = "{}", .headers = {{"Location", "/elsewhere"}}});
    const WebApiReply redirect = Api.send("POST", Url("/rest/api/oauth/otp"), "{}");
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.headerValues("location"), QList<QByteArray>{"/elsewhere"});

    Service.setOverride("POST", "/api/getversion", {.body = R"({"number":"9.9.9.9"})", .gzip = true});
    const QStringList gzipCurl = {"--cacert", Service.caFilePath(), "-X", "POST", "-H", "Accept-Encoding: gzip",
                                  "--data-binary", "{}", Url("/api/getversion").toString()};
    EXPECT_TRUE(Curl(gzipCurl).body.startsWith("\x1f\x8b")) << "compressed on the wire";
    EXPECT_EQ(Api.send("POST", Url("/api/getversion"), "{}").body, R"({"number":"9.9.9.9"})") << "Qt unpacks it";
    EXPECT_EQ(Curl(QStringList{"--cacert", Service.caFilePath(), "-X", "POST", "--data-binary", "{}",
                               Url("/api/getversion").toString()})
                  .body,
              R"({"number":"9.9.9.9"})")
        << "plain for a client that does not accept gzip";
    Service.onServiceThread([](LocalServiceCore& core) { core.state().switches.gzip = true; });
    const QStringList gzipRelays = {"--cacert", Service.caFilePath(), "-H", "Accept-Encoding: gzip",
                                    Url("/rest/api/messages/marketing").toString()};
    EXPECT_TRUE(Curl(gzipRelays).body.startsWith("\x1f\x8b")) << "the switch compresses every answer";

    Service.setOverride("POST", "/api/controldisconnecthost", {.body = "{}", .delay = std::chrono::milliseconds(300)});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Api.send("POST", Url("/api/controldisconnecthost"), "{}").body, "{}");
    EXPECT_GE(timer.elapsed(), 300);
}

TEST_F(WebApiCatalogueTest, AClientThatGivesUpDuringADelayLeavesTheServiceAnswering) {
    Service.setOverride("POST", "/api/whois", {.body = "{}", .delay = std::chrono::milliseconds(600)});
    for (int attempt = 0; attempt < 3; ++attempt) {
        const WebApiReply given = Api.send("POST", Url("/api/whois"), "{}", {}, std::chrono::milliseconds(100));
        EXPECT_EQ(given.status, 0);
        EXPECT_NE(given.error, QNetworkReply::NoError);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the held answers come due
    EXPECT_EQ(WhereIsHost(kHostPassword)["id_remote"], S(Host->id()));
    EXPECT_EQ(Api.send("POST", Url("/api/whois"), "{}").body, "{}");
}

}  // namespace
