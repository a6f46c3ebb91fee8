#include "foundation/ini_file.h"
#include "tests/tools/localservice/service_program.h"
#include "tests/tools/localservice/local_service_fixture.h"
#include "tests/tools/localservice/silent_connection.h"
#include "tools/localservice/control_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace {

using ordered_json = nlohmann::ordered_json;

struct ProgramEndpoints {
    QUrl signalling;
    QString caFile;
    QString api;
};

// What a program beside "SConf.ini" in `folder` reads from it.
ProgramEndpoints ReadSConf(const QString& folder) {
    IniFile ini(QDir(folder).filePath("SConf.ini"));
    const QString port = ini.ReadString("ServerWebSocket", "port", "");
    ProgramEndpoints endpoints;
    endpoints.signalling = QUrl("wss://" + ini.ReadString("ServerWebSocket", "URL", "") + ":" + port +
                                ini.ReadString("ServerWebSocket", "path", ""));
    endpoints.caFile = ini.ReadString("TLS", "CAFile", "");
    endpoints.api = ini.ReadString("RestAPI", "URL", "") + ":" + ini.ReadString("RestAPI", "port", "") +
                    ini.ReadString("RestAPI", "path", "");
    EXPECT_EQ(ini.ReadString("RestAPIAuth", "URL", ""), "https://127.0.0.1");
    EXPECT_EQ(ini.ReadString("RestAPIAuth", "port", ""), port);
    EXPECT_EQ(ini.ReadString("RestAPIAuth", "path", ""), "/rest");
    EXPECT_TRUE(ini.ValueExists("RestAPI", "path"));
    return endpoints;
}

CurlAnswer Hook(const ProgramEndpoints& endpoints, const QString& hook, const QByteArray& body = {}) {
    QStringList arguments{"--cacert", endpoints.caFile};
    if (!body.isEmpty())
        arguments << "-X" << "POST" << "--data-binary" << QString::fromUtf8(body);
    return Curl(arguments << endpoints.api + "/_test/" + hook);
}

TEST(LocalServiceProgram, WritesAWorkingSConfAndRunsBesideASecondCopy) {
    QTemporaryDir first;
    QTemporaryDir second;
    ServiceProgram one({"--sconf-folder", first.path(), "--ca-file", first.filePath("ca.pem")});
    ServiceProgram two({"--sconf-folder", second.path(), "--ca-file", second.filePath("ca.pem")});
    ASSERT_NE(one.port(), 0);
    ASSERT_NE(two.port(), 0);
    EXPECT_NE(one.port(), two.port());

    for (const QString& folder : {first.path(), second.path()}) {
        const ProgramEndpoints endpoints = ReadSConf(folder);
        EXPECT_EQ(endpoints.signalling.path(), "/socket/websocket");
        ScriptedSignallingClient client({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
        ASSERT_TRUE(client.open()) << client.errorText().toStdString();
        EXPECT_EQ(client.login({}).result, "authorized");
        EXPECT_EQ(Curl({"--cacert", endpoints.caFile, endpoints.api + "/"}).status, 200);
    }
    ScriptedSignallingClient crossed({.url = ReadSConf(first.path()).signalling, .caFilePath = second.filePath("ca.pem")});
    EXPECT_FALSE(crossed.open()) << "each copy makes its own certificate";

    EXPECT_EQ(one.terminate(), 0);
    EXPECT_EQ(two.terminate(), 0);
}

TEST(LocalServiceProgram, IdentifiersSurviveARestartWithTheStateFile) {
    QTemporaryDir folder;
    const QStringList arguments{"--sconf-folder", folder.path(), "--ca-file", folder.filePath("ca.pem"), "--state",
                                folder.filePath("state.json")};
    LoginAnswer first;
    {
        ServiceProgram program(arguments);
        ASSERT_NE(program.port(), 0);
        const ProgramEndpoints endpoints = ReadSConf(folder.path());
        ScriptedSignallingClient client({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
        ASSERT_TRUE(client.open());
        first = client.login({});
        ASSERT_EQ(first.result, "authorized");
    }
    ServiceProgram again(arguments);
    ASSERT_NE(again.port(), 0);
    const ProgramEndpoints endpoints = ReadSConf(folder.path());
    ScriptedSignallingClient intruder({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
    ASSERT_TRUE(intruder.open());
    EXPECT_NE(intruder.login({.idRemote = first.idRemote, .remoteGuid = "{SOMEONE-ELSE}"}).idRemote, first.idRemote);
    ScriptedSignallingClient owner({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
    ASSERT_TRUE(owner.open());
    EXPECT_EQ(owner.login({.idRemote = first.idRemote, .remoteGuid = first.guidRemote}).idRemote, first.idRemote);
}

TEST(LocalServiceProgram, TestHooksAsJson) {
    QTemporaryDir folder;
    ServiceProgram program({"--sconf-folder", folder.path(), "--ca-file", folder.filePath("ca.pem")});
    ASSERT_NE(program.port(), 0);
    const ProgramEndpoints endpoints = ReadSConf(folder.path());
    ScriptedSignallingClient controller({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
    ScriptedSignallingClient host({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
    ASSERT_TRUE(controller.open() && host.open());
    ASSERT_EQ(controller.login({}).result, "authorized");
    ASSERT_EQ(host.login({.password = "host-pass"}).result, "authorized");

    const ordered_json computers = ordered_json::parse(Hook(endpoints, "computers").body.toStdString(), nullptr, false);
    ASSERT_TRUE(computers.is_array());
    EXPECT_EQ(computers.size(), 2u);
    EXPECT_TRUE(std::any_of(computers.begin(), computers.end(), [](const ordered_json& computer) {
        return computer["password"] == "host-pass" && computer["online"] == true;
    }));

    const QByteArray send = QByteArray::fromStdString(ordered_json{{"id", host.id().toStdString()}, {"text", "IDNOTFOUND"}}.dump());
    EXPECT_EQ(Hook(endpoints, "send", send).body, "{\"ok\":true}");
    EXPECT_EQ(host.awaitExactly("IDNOTFOUND"), "IDNOTFOUND");

    const QByteArray grant = QByteArray::fromStdString(
        ordered_json{{"from", controller.id().toStdString()}, {"to", host.id().toStdString()}}.dump());
    Hook(endpoints, "grant", grant);
    EXPECT_EQ(Hook(endpoints, "clock", "{\"advance_ms\":600001}").status, 200);
    controller.send(controller.peerMessage(host.id(), "init"));
    const ordered_json dropped = ordered_json::parse(
        Hook(endpoints, "wait", "{\"kind\":\"dropped\",\"contains\":\"init\",\"timeout_ms\":15000}").body.toStdString(),
        nullptr, false);
    EXPECT_EQ(dropped.value("note", ""), "no grant for init") << dropped.dump();
    const ordered_json timedOut = ordered_json::parse(
        Hook(endpoints, "wait", "{\"contains\":\"never sent\",\"timeout_ms\":100}").body.toStdString(), nullptr, false);
    EXPECT_EQ(timedOut, ordered_json({{"timeout", true}}));
    EXPECT_EQ(Hook(endpoints, "send", "not json").status, 400);

    EXPECT_EQ(Hook(endpoints, "stop", "{}").status, 200);
    EXPECT_EQ(program.terminate(), 0);
}

}  // namespace

namespace {

TEST(LocalServiceProgram, AccountsFileGivesAccountsThatOutliveAReset) {
    QTemporaryDir folder;
    QFile accounts(folder.filePath("accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write(R"({"accounts":[{"username":"ada@example.test","password":"pw-ada","id_user":"11"}]})");
    accounts.close();
    ServiceProgram program({"--sconf-folder", folder.path(), "--ca-file", folder.filePath("ca.pem"), "--accounts",
                            accounts.fileName()});
    ASSERT_NE(program.port(), 0);
    const ProgramEndpoints endpoints = ReadSConf(folder.path());
    const auto login = [&] {
        return Curl({"--cacert", endpoints.caFile, "-X", "POST", "--data-binary",
                     R"({"username":"ada@example.test","password":"pw-ada"})", endpoints.api + "/rest/api/oauth/clogin"});
    };
    EXPECT_TRUE(login().body.contains(R"("id_user":"11")"));
    EXPECT_EQ(Hook(endpoints, "reset", "{}").status, 200);
    EXPECT_TRUE(login().body.contains(R"("id_user":"11")"));
}

TEST(LocalServiceProgram, RefusesAMalformedAccountsFile) {
    QTemporaryDir folder;
    QFile accounts(folder.filePath("accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write(R"({"accounts":[{"username":"no password"}]})");
    accounts.close();
    const QString program = qEnvironmentVariable("ZR_BUILD_BIN") + "/ZandrexLocalService";
    EXPECT_EQ(RunChildToEnd(program, {"--accounts", accounts.fileName()}, {.timeout = std::chrono::seconds(10)}).exitCode, 2);
    EXPECT_EQ(RunChildToEnd(program, {"--accounts", folder.filePath("none")}, {.timeout = std::chrono::seconds(10)}).exitCode, 2);
}

}  // namespace

namespace {

// A test in another process reaches accounts, address books, host second factors, switches and
// bent answers through the hooks alone.
TEST(LocalServiceProgram, CatalogueHooksAsJson) {
    QTemporaryDir folder;
    ServiceProgram program({"--sconf-folder", folder.path(), "--ca-file", folder.filePath("ca.pem")});
    ASSERT_NE(program.port(), 0);
    const ProgramEndpoints endpoints = ReadSConf(folder.path());
    const auto post = [&](const QString& path, const QByteArray& body, const QStringList& extra = {}) {
        return Curl(QStringList{"--cacert", endpoints.caFile, "-X", "POST", "--data-binary", QString::fromUtf8(body)} +
                    extra + QStringList{endpoints.api + path});
    };
    const auto json = [](const CurlAnswer& answer) { return ordered_json::parse(answer.body.toStdString(), nullptr, false); };

    EXPECT_EQ(Hook(endpoints, "accounts", R"({"accounts":[{"username":"op","password":"pw","id_master_account":"7"}]})")
                  .status,
              200);
    const QString token = QString::fromStdString(
        json(post("/rest/api/oauth/clogin", R"({"username":"op","password":"pw"})")).value("access_token", ""));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(Hook(endpoints, "address_book",
                   R"({"groups":[{"owner":"7","id_group":"4","name_group":"Desk","computers":[{"id_remote":"123456789","is_protected":1}]}]})")
                  .status,
              200);
    const auto groups = [&] {
        return json(Curl({"--cacert", endpoints.caFile, "-H", "Authorization: Bearer " + token,
                          endpoints.api + "/rest/api/groupslite?online=0&notindefgroup=0"}));
    };
    EXPECT_EQ(groups(), ordered_json::parse(R"({"groups":[{"id_group":"4","name_group":"Desk","num_computers":1}]})"));
    EXPECT_EQ(Hook(endpoints, "switches", R"({"numbers_as_text":true})").status, 200);
    EXPECT_EQ(groups()["groups"][0]["num_computers"], "1");
    EXPECT_EQ(Hook(endpoints, "address_book", R"({"groups":[{"owner":"7","computers":[]}]})").status, 400);

    ScriptedSignallingClient host({.url = endpoints.signalling, .caFilePath = endpoints.caFile});
    ASSERT_TRUE(host.open());
    ASSERT_EQ(host.login({.password = "host-pass"}).result, "authorized");
    const std::string secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    EXPECT_EQ(Hook(endpoints, "host_mfa", QByteArray::fromStdString(
                                              ordered_json{{"id", host.id().toStdString()}, {"secret", secret}}.dump()))
                  .status,
              200);
    const ordered_json whereIsHost = {{"id_remote", host.id().toStdString()}, {"password_remote", "host-pass"},
                                      {"id_computer", ""}, {"hashed_password", "0"}};
    EXPECT_EQ(json(post("/api/computers/whereisthehost", QByteArray::fromStdString(whereIsHost.dump())))["err"],
              "MFA_REQUIRED");
    const std::string code = json(Hook(endpoints, "totp", QByteArray::fromStdString(ordered_json{{"secret", secret}}.dump())))
                                 .value("code", "");
    const ordered_json check = {{"id_pc", json(Hook(endpoints, "computers"))[0].value("guid", "")},
                                {"id_remote", host.id().toStdString()}, {"validation_totp", code}};
    const std::string hostToken =
        json(post("/rest/api/computers/auth/mfa/check", QByteArray::fromStdString(check.dump()))).value("token", "");
    ASSERT_FALSE(hostToken.empty());
    ordered_json withToken = whereIsHost;
    withToken["token"] = hostToken;
    EXPECT_EQ(json(post("/api/computers/whereisthehost", QByteArray::fromStdString(withToken.dump())))["id_remote"],
              host.id().toStdString());

    EXPECT_EQ(Hook(endpoints, "override",
                   R"({"verb":"post","path":"/api/whois","status":302,"body":"{}","headers":[["Location","/x"],["Set-Cookie","a=1"],["Set-Cookie","b=2"]],"delay_ms":50})")
                  .status,
              200);
    QTemporaryDir headers;
    const CurlAnswer bent = post("/api/whois", "{}", {"-D", headers.filePath("h")});
    EXPECT_EQ(bent.status, 302);
    QFile headerFile(headers.filePath("h"));
    ASSERT_TRUE(headerFile.open(QIODevice::ReadOnly));
    const QByteArray headerText = headerFile.readAll();
    EXPECT_TRUE(headerText.contains("Location: /x") && headerText.contains("Set-Cookie: a=1\r\nSet-Cookie: b=2"))
        << headerText.toStdString();

    EXPECT_EQ(Hook(endpoints, "reset", "{}").status, 200);
    EXPECT_EQ(post("/rest/api/oauth/clogin", R"({"username":"op","password":"pw"})").status, 404)
        << "accounts of the hooks go with a reset";
}

}  // namespace

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// curl reaching the server by `host` (resolved to 127.0.0.1), trusting `caFile` alone.
CurlAnswer GetByName(const QString& host, quint16 port, const QString& caFile, const QString& path = "/") {
    return Curl({"--cacert", caFile, "--resolve", QStringLiteral("%1:%2:127.0.0.1").arg(host).arg(port),
                 QStringLiteral("https://%1:%2%3").arg(host).arg(port).arg(path)});
}

TEST(LocalServiceProgram, ADeployedServerKeepsItsIdentityAndWritesTheClientConfiguration) {
    QTemporaryDir root;
    const QString data = root.filePath("data");
    const QString client = root.filePath("client");
    const QStringList deployed{"--listen", "127.0.0.1:0", "--data", data, "--name", "127.0.0.1",
                               "--name", "zr-server.test", "--write-client-config", client};
    const QString caFile = QDir(client).filePath("zandrex-ca.pem");
    QByteArray authority;
    QByteArray serverCertificate;
    {
        ServiceProgram server(deployed, ServiceProgram::Hooks::Off);
        ASSERT_NE(server.port(), 0);
        IniFile sconf(QDir(client).filePath("SConf.ini"));
        EXPECT_EQ(sconf.ReadString("ServerWebSocket", "URL", ""), "127.0.0.1");
        EXPECT_EQ(sconf.ReadInteger("ServerWebSocket", "port", 0), server.port());
        EXPECT_EQ(sconf.ReadString("RestAPI", "URL", ""), "https://127.0.0.1");
        EXPECT_EQ(sconf.ReadString("TLS", "CAFile", ""), "zandrex-ca.pem") << "beside the program, wherever it is";
        EXPECT_EQ(sconf.ReadString("ContentSite", "URL", ""), "") << "the maker's own site, without the test hooks";
        authority = FileBytes(caFile);
        EXPECT_EQ(authority, FileBytes(QDir(data).filePath("ca.pem")));

        ScriptedSignallingClient installation(
            {.url = QUrl(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(server.port())), .caFilePath = caFile});
        ASSERT_TRUE(installation.open()) << installation.errorText().toStdString();
        EXPECT_EQ(installation.login({}).result, "authorized");
        EXPECT_EQ(GetByName("zr-server.test", server.port(), caFile).status, 200);
        EXPECT_EQ(GetByName("other.test", server.port(), caFile).status, 0) << "a name it was not given";
        EXPECT_EQ(GetByName("127.0.0.1", server.port(), caFile, "/_test/computers").status, 404) << "no test hooks";

        EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        for (const char* key : {"ca-key.pem", "server-key.pem"})
            EXPECT_EQ(QFileInfo(QDir(data).filePath(key)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << key;
        serverCertificate = FileBytes(QDir(data).filePath("server.pem"));
        EXPECT_EQ(server.terminate(), 0);
    }
    {
        ServiceProgram again(deployed, ServiceProgram::Hooks::Off);
        EXPECT_EQ(FileBytes(QDir(data).filePath("ca.pem")), authority) << "the authority is kept";
        EXPECT_EQ(FileBytes(QDir(data).filePath("server.pem")), serverCertificate) << "so is the certificate";
        EXPECT_EQ(GetByName("zr-server.test", again.port(), caFile).status, 200);
    }
    ServiceProgram renamed(deployed + QStringList{"--name", "other.test"}, ServiceProgram::Hooks::Off);
    EXPECT_EQ(FileBytes(QDir(data).filePath("ca.pem")), authority);
    EXPECT_NE(FileBytes(QDir(data).filePath("server.pem")), serverCertificate) << "made again for the new name";
    EXPECT_EQ(GetByName("other.test", renamed.port(), caFile).status, 200) << "the installations' CA file still vouches";
}

// With the test hooks, the pages of the programs' pop-ups come from the deployed server itself, at
// the name the installations reach it by.
TEST(LocalServiceProgram, ADeployedServerWithTestHooksIsTheContentSite) {
    QTemporaryDir root;
    const QString client = root.filePath("client");
    const ServiceProgram server({"--listen", "127.0.0.1:0", "--data", root.filePath("data"), "--name", "zr-server.test",
                                 "--write-client-config", client});
    ASSERT_NE(server.port(), 0);
    IniFile sconf(QDir(client).filePath("SConf.ini"));
    EXPECT_EQ(sconf.ReadString("ContentSite", "URL", ""), QStringLiteral("https://zr-server.test:%1/").arg(server.port()));
}

TEST(LocalServiceProgram, RefusesAListenAddressItCannotRead) {
    const QString program = qEnvironmentVariable("ZR_BUILD_BIN") + "/ZandrexLocalService";
    for (const QString& wrong : {"127.0.0.1", "127.0.0.1:70000", "nowhere:443", ":x"})
        EXPECT_EQ(RunChildToEnd(program, {"--listen", wrong}, {.timeout = std::chrono::seconds(10)}).exitCode, 2)
            << wrong.toStdString();
}

// The server killed at any moment keeps every identifier it answered, each with its GUID.
TEST(LocalServiceProgram, IdentifiersAnsweredBeforeAKillAreKept) {
    QTemporaryDir root;
    const QStringList deployed{"--listen", "127.0.0.1:0", "--data", root.filePath("data")};
    std::vector<LoginAnswer> answered;
    {
        ServiceProgram server(deployed, ServiceProgram::Hooks::Off);
        ASSERT_NE(server.port(), 0);
        const QUrl url(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(server.port()));
        const QString caFile = root.filePath("data/ca.pem");
        std::vector<std::unique_ptr<ScriptedSignallingClient>> clients;
        for (int i = 0; i < 60; ++i) {
            clients.push_back(std::make_unique<ScriptedSignallingClient>(SignallingClientOptions{.url = url, .caFilePath = caFile}));
            ASSERT_TRUE(clients.back()->open());
            answered.push_back(clients.back()->login({}));
            ASSERT_EQ(answered.back().result, "authorized");
        }
        // The last one is cut off in the middle of its login.
        auto cutOff = std::make_unique<ScriptedSignallingClient>(SignallingClientOptions{.url = url, .caFilePath = caFile});
        ASSERT_TRUE(cutOff->open());
        cutOff->login({}, std::nullopt, 0ms);
        server.kill();
    }
    ServiceProgram restarted(deployed, ServiceProgram::Hooks::Off);
    ASSERT_NE(restarted.port(), 0);
    const QUrl url(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(restarted.port()));
    for (const LoginAnswer& before : answered) {
        ScriptedSignallingClient again({.url = url, .caFilePath = root.filePath("data/ca.pem")});
        ASSERT_TRUE(again.open());
        const LoginAnswer after = again.login({.idRemote = before.idRemote, .remoteGuid = before.guidRemote});
        EXPECT_EQ(after.idRemote, before.idRemote);
        EXPECT_EQ(after.guidRemote, before.guidRemote);
    }
    ScriptedSignallingClient intruder({.url = url, .caFilePath = root.filePath("data/ca.pem")});
    ASSERT_TRUE(intruder.open());
    EXPECT_NE(intruder.login({.idRemote = answered.front().idRemote, .remoteGuid = "{SOMEONE-ELSE}"}).idRemote,
              answered.front().idRemote);
}

}  // namespace

namespace {

ordered_json JsonOf(const CurlAnswer& answer) { return ordered_json::parse(answer.body.toStdString(), nullptr, false); }

QByteArray JsonBytes(const ordered_json& value) { return QByteArray::fromStdString(value.dump()); }

// A deployed server's web API and hooks, reached by curl trusting its data folder's CA.
struct DeployedApi {
    QString caFile;
    quint16 port = 0;

    QString url(const QString& path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path); }
    CurlAnswer send(const QString& verb, const QString& path, const ordered_json& body, const QString& token = {}) const {
        QStringList arguments{"--cacert", caFile, "-X", verb, "--data-binary", QString::fromUtf8(JsonBytes(body))};
        if (!token.isEmpty())
            arguments << "-H" << "Authorization: Bearer " + token;
        return Curl(arguments << url(path));
    }
    CurlAnswer get(const QString& path, const QString& token) const {
        return Curl({"--cacert", caFile, "-H", "Authorization: Bearer " + token, url(path)});
    }
    QString token(const char* user, const char* password) const {
        return QString::fromStdString(
            JsonOf(send("POST", "/rest/api/oauth/clogin", {{"username", user}, {"password", password}}))
                .value("access_token", ""));
    }
};

QString AddToBookFrame(const ScriptedSignallingClient& from, const QString& target, const char* password) {
    return QString::fromStdString(ordered_json{{"msg", "addtobook"}, {"id_remote", from.id().toStdString()},
                                               {"id_target", target.toStdString()}, {"password_target", password},
                                               {"hashed_password", "0"}}
                                      .dump());
}

// Everything the server answered before a SIGKILL in the middle of its work is there after the
// restart: the accounts and their second factors, the address books and a host's membership,
// the host's password and second factor, the sessions and statistics records.
TEST(LocalServiceProgram, StateAnsweredBeforeAKillIsKept) {
    QTemporaryDir root;
    const QStringList deployed{"--listen", "127.0.0.1:0", "--data", root.filePath("data")};
    const QString caFile = root.filePath("data/ca.pem");
    const std::string hostSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    LoginAnswer host;
    QString controllerId;
    std::string session;
    std::string stats;
    {
        ServiceProgram server(deployed);
        ASSERT_NE(server.port(), 0);
        const DeployedApi api{caFile, server.port()};
        const QUrl url(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(server.port()));
        ScriptedSignallingClient hostClient({.url = url, .caFilePath = caFile});
        ScriptedSignallingClient controller({.url = url, .caFilePath = caFile});
        ASSERT_TRUE(hostClient.open() && controller.open());
        host = hostClient.login({.password = "host-pass"});
        ASSERT_EQ(host.result, "authorized");
        ASSERT_EQ(controller.login({}).result, "authorized");
        controllerId = controller.id();

        ASSERT_EQ(api.send("POST", "/_test/accounts",
                           {{"accounts", {{{"username", "op"}, {"password", "pw"}, {"id_master_account", "7"}},
                                          {{"username", "guarded"}, {"password", "pw2"}, {"totp_secret", hostSecret}}}}})
                      .body,
                  R"({"ok":true})");
        ASSERT_EQ(api.send("POST", "/_test/address_book",
                           ordered_json::parse(R"({"groups":[{"owner":"7","id_group":"4","name_group":"Desk",
                               "computers":[{"id_remote":"123456789","is_protected":1}]}]})"))
                      .body,
                  R"({"ok":true})");
        ASSERT_EQ(api.send("POST", "/_test/host_mfa", {{"id", host.idRemote.toStdString()}, {"secret", hostSecret}}).body,
                  R"({"ok":true})");
        controller.send(AddToBookFrame(controller, host.idRemote, "host-pass"));
        ASSERT_TRUE(controller.awaitFrame("notification", "addtobook"));

        const ordered_json connect = JsonOf(api.send(
            "POST", "/api/computers/controlconnecthost",
            {{"id_remote", controllerId.toStdString()}, {"password_remote", ""}, {"gateway_id", ""},
             {"target_host_id", host.idRemote.toStdString()}, {"version_remote", ""}, {"country", ""},
             {"language", ""}, {"ipaddress_lan", ""}, {"os_version_number", ""}, {"os_version_full", ""},
             {"computer_name", ""}, {"computer_descr", ""}, {"organization_name", ""}, {"device", ""},
             {"device_guid", ""}, {"remote_guid", ""}, {"master_account_id", ""}, {"username", ""}, {"id_user", ""}}));
        session = connect.value("idsession", "");
        ASSERT_FALSE(session.empty()) << connect.dump();
        ordered_json statsBody = ordered_json::object();
        for (const char* member : {"id_remote_host", "guid_remote_host", "candidate_type_host", "candidate_protocol_host",
                                   "candidate_ip_host", "ip_wan_host", "id_remote_control", "guid_remote_control",
                                   "candidate_type_control", "candidate_ip_control", "candidate_protocol_control",
                                   "ip_wan_control", "id_user"})
            statsBody[member] = "x";
        stats = JsonOf(api.send("POST", "/rest/api/connectionstats", statsBody)).value("id", "");
        ASSERT_FALSE(stats.empty());

        // Killed while more is on its way: frames and a login not yet answered.
        for (int i = 0; i < 20; ++i)
            controller.send(AddToBookFrame(controller, host.idRemote, "host-pass"));
        ScriptedSignallingClient cutOff({.url = url, .caFilePath = caFile});
        ASSERT_TRUE(cutOff.open());
        cutOff.login({}, std::nullopt, 0ms);
        server.kill();
    }

    ServiceProgram restarted(deployed, ServiceProgram::Hooks::Off);
    ASSERT_NE(restarted.port(), 0);
    const DeployedApi api{caFile, restarted.port()};
    const QString token = api.token("op", "pw");
    ASSERT_FALSE(token.isEmpty()) << "the account";
    EXPECT_EQ(JsonOf(api.send("POST", "/rest/api/oauth/clogin", {{"username", "guarded"}, {"password", "pw2"}}))
                  .value("message", ""),
              "Require2FA")
        << "the account's second factor";
    EXPECT_EQ(JsonOf(api.get("/rest/api/groupslite?online=0&notindefgroup=0", token)),
              ordered_json::parse(R"({"groups":[{"id_group":"4","name_group":"Desk","num_computers":1}]})"))
        << "the address book";

    const auto whereIsHost = [&](const char* password) {
        return JsonOf(api.send("POST", "/api/computers/whereisthehost",
                               {{"id_remote", host.idRemote.toStdString()}, {"password_remote", password},
                                {"id_computer", ""}, {"hashed_password", "0"}}))
            .value("err", "");
    };
    EXPECT_EQ(whereIsHost("host-pass"), "MFA_REQUIRED") << "the host's password and second factor, while it is away";
    EXPECT_EQ(whereIsHost("wrong"), "HNOTF");

    EXPECT_EQ(JsonOf(api.send("POST", "/api/controldisconnecthost",
                              {{"id_remote", controllerId.toStdString()}, {"guid_remote", ""},
                               {"target_host_id", host.idRemote.toStdString()}, {"effective_time", "0"},
                               {"session_id", session}}))
                  .value("result", ""),
              "ok")
        << "the open session";
    EXPECT_EQ(api.send("PUT", QString::fromStdString("/rest/api/connectionstats/" + stats), ordered_json::object()).status,
              200)
        << "the statistics record";

    const QUrl url(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(restarted.port()));
    ScriptedSignallingClient hostAgain({.url = url, .caFilePath = caFile});
    ASSERT_TRUE(hostAgain.open());
    const LoginAnswer again = hostAgain.login({.idRemote = host.idRemote, .password = "host-pass", .remoteGuid = host.guidRemote});
    EXPECT_EQ(again.idRemote, host.idRemote);
    ASSERT_EQ(again.frame["addressbooks"].size(), 1u) << "the host's address book";
    EXPECT_EQ(again.frame["addressbooks"][0]["id"], controllerId.toStdString());
}

}  // namespace

namespace {

// The peak resident memory of process `pid` (VmHWM), in KiB.
long PeakResidentKiBOf(int pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The environment of a server whose resident memory a test bounds. AddressSanitizer keeps every
// freed block out of reuse in its quarantine (up to 256 MiB) so that a late use of it is caught:
// resident memory then counts everything the server ever freed, not what it holds at once. With
// no quarantine freed blocks are reused as in the normal build, and the same bound holds for both.
std::map<std::string, std::string> MeasuredServerEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    const QString given = qEnvironmentVariable("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS", (given.isEmpty() ? QString() : given + u':').toStdString() + "quarantine_size_mb=0"}};
#else
    return {};
#endif
}

// The deployed server, with two computers logged in, takes malformed and oversized frames, a
// login flood from one address and a thousand connections that never say a word: it keeps
// relaying between the two, and its memory stays bounded.
TEST(LocalServiceProgram, BadInputCostsADeployedServerNothingLasting) {
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
    QTemporaryDir root;
    ServiceProgram server({"--listen", "127.0.0.1:0", "--data", root.filePath("data")}, ServiceProgram::Hooks::Off,
                          MeasuredServerEnvironment());
    ASSERT_NE(server.port(), 0);
    const QString caFile = root.filePath("data/ca.pem");
    const QUrl url(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(server.port()));
    const auto client = [&] { return std::make_unique<ScriptedSignallingClient>(SignallingClientOptions{.url = url, .caFilePath = caFile}); };
    auto a = client();
    auto b = client();
    ASSERT_TRUE(a->open() && b->open());
    const LoginAnswer aLogin = a->login({});
    ASSERT_EQ(aLogin.result, "authorized");
    ASSERT_EQ(b->login({.password = "b-pass"}).result, "authorized");
    // A finds B as its program does, which lets A's messages through to B.
    const DeployedApi api{caFile, server.port()};
    ASSERT_EQ(JsonOf(api.send("POST", "/api/computers/whereisthehost",
                              {{"id_remote", b->id().toStdString()}, {"password_remote", "b-pass"},
                               {"id_computer", aLogin.guidRemote.toStdString()}, {"hashed_password", "0"}}))
                  .value("id_remote", ""),
              b->id().toStdString());
    const long before = PeakResidentKiBOf(server.pid());

    auto hostile = client();
    ASSERT_TRUE(hostile->open());
    ASSERT_EQ(hostile->login({}).result, "authorized");
    for (const QString& text : {QString("not json"), QString(10000, u'[') + QString(10000, u']'),
                                QString("{\"msg\":\"message\",\"from\":1}"), QString(9 << 20, u'x')})
        hostile->send(text);
    EXPECT_TRUE(hostile->awaitClosed()) << "a frame over the limit ends its connection";

    auto flood = client();
    ASSERT_TRUE(flood->open());
    const QString login = ScriptedSignallingClient::loginFrame({}, SignallingControlValue("secret-1234"));
    for (int i = 0; i < 500; ++i)
        flood->send(login);
    EXPECT_TRUE(flood->awaitClosed()) << "logins past the address's share end their connection";

    std::vector<std::unique_ptr<SilentConnection>> silent;
    for (int i = 0; i < 1000; ++i)
        silent.push_back(std::make_unique<SilentConnection>("127.0.0.3", server.port()));

    a->send(a->peerMessage(b->id(), "init"));
    EXPECT_TRUE(b->awaitText([](const QString& text) { return text.contains("\"init\""); })) << "A still reaches B";
    EXPECT_TRUE(a->heartbeat() && b->heartbeat());
    EXPECT_TRUE(WaitUntil([&] { return CountEnded(silent) == silent.size(); }, 30s));
    const long peak = PeakResidentKiBOf(server.pid());
    std::printf("server peak resident memory: %ld KiB before the bad input, %ld KiB after it\n", before, peak);
    EXPECT_LT(peak - before, 64 * 1024) << "KiB the bad input cost at most";
}

}  // namespace
