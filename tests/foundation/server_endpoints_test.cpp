#include "foundation/server_endpoints.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/ini_text_encoding.h"
#include "tests/foundation/db_test_support.h"

#include <gtest/gtest.h>

namespace {

const QString kGlobalHost = QStringLiteral("global.zr.test");

struct EndpointValues {
    QString webSocketHost;
    int32_t webSocketPort;
    QString webSocketPath;
    QString restApiUrl;
    int32_t restApiPort;
    QString restApiPath;
    QString restApiAuthUrl;
    int32_t restApiAuthPort;
    QString restApiAuthPath;
    bool operator==(const EndpointValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EndpointValues& v) {
    return out << v.webSocketHost.toStdString() << ':' << v.webSocketPort << v.webSocketPath.toStdString() << " | "
               << v.restApiUrl.toStdString() << ':' << v.restApiPort << v.restApiPath.toStdString() << " | "
               << v.restApiAuthUrl.toStdString() << ':' << v.restApiAuthPort << v.restApiAuthPath.toStdString();
}

EndpointValues CurrentEndpoints() {
    return {GV_WebSocketHost.get(), GV_WebSocketPort, GV_WebSocketPath.get(),  GV_RestApiURL.get(),    GV_RestApiPort,
            GV_RestApiPath.get(),   GV_RestAPIAuthURL.get(), GV_RestAPIAuthPort, GV_RestAPIAuthPath.get()};
}

CT_IceServer RelayServer(const QString& url) {
    CT_IceServer server;
    server.URL = url;
    return server;
}

EndpointValues DefaultsFor(const QString& host) {
    return {host, 443, "/socket/websocket", "https://" + host, 443, "", "https://" + host, 443, "/rest"};
}

// A program folder (GV_AppFileName points into it), a user database in its own folder, the
// deployment's global host replaced by a test name, and the endpoint variables scrambled so that
// every test sees what the reading wrote.
class ServerEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programFolder.isValid() && userFolder.isValid());
        savedAppFileName = GV_AppFileName.get();
        GV_AppFileName = programFolder.filePath("zandrex_remote");
        GV_UserFolder = userFolder.path() + "/";
        DeploymentEndpoints endpoints = Deployment::defaults();
        endpoints.globalSignallingHost = kGlobalHost;
        Deployment::setEndpointsForTests(endpoints);
        ServerEndpoints::apply({"stale", 1, "stale", "stale", 2, "stale", "stale", 3, "stale"});
        GV_IceServers = QMap<QString, CT_IceServer>();
        GV_CustomIceServers = false;
    }
    void TearDown() override {
        GV_UserDB = nullptr;
        GV_AppFileName = savedAppFileName;
        GV_UserFolder = QString();
        GV_IceServers = QMap<QString, CT_IceServer>();
        GV_CustomIceServers = false;
        Deployment::restoreEndpoints();
        ServerEndpoints::apply(ServerEndpoints::defaults());
    }

    // A connected user database holding this server choice (none when the text is null).
    void UseUserDatabase(const QString& choice) {
        userDatabase = std::make_unique<TDBUser>(userFolder.path() + "/");
        ASSERT_EQ(userDatabase->ConnectDB(), "");
        if (!choice.isNull()) {
            ASSERT_TRUE(userDatabase->SetConfigValue("FQDNServer4", choice, 0));
        }
        GV_UserDB = userDatabase.get();
    }
    void WriteConfig(const QString& text, IniTextEncoding encoding = IniTextEncoding::EightBit) {
        ASSERT_TRUE(WriteWholeFile(programFolder.filePath("SConf.ini"), EncodeIniText(text, encoding)));
    }

    QTemporaryDir programFolder;
    QTemporaryDir userFolder;
    std::unique_ptr<TDBUser> userDatabase;
    QString savedAppFileName;
};

TEST_F(ServerEndpointsTest, ServerChoiceOfTheUserDatabase) {
    struct Case {
        const char* name;
        QString choice;  // null: no value stored
        EndpointValues expected;
    };
    const QString regional = QStringLiteral("eu1.zr.test");
    const Case cases[] = {
        {"no value stored", QString(), DefaultsFor(kGlobalHost)},
        {"Automatic", "Automatic", DefaultsFor(kGlobalHost)},
        {"host and region", "eu1.zr.test (Europe)", DefaultsFor(regional)},
        {"blanks around the choice", "  eu1.zr.test (Europe)  ", DefaultsFor(regional)},
        {"host without a region", "eu1.zr.test", DefaultsFor(kGlobalHost)},
        {"Automatic with a region", "Automatic (any)", DefaultsFor(kGlobalHost)},
        {"only a region", " (Europe)", DefaultsFor(kGlobalHost)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseUserDatabase(c.choice);
        DatabaseLogCapture log;
        GF_GetWebSocketPort();
        EXPECT_EQ(CurrentEndpoints(), c.expected);
        EXPECT_FALSE(GV_CustomIceServers);
        EXPECT_TRUE(log.Text().contains("[GF_GetWebSocketPort]:From DB ( " + userFolder.path() + "/ ) " + c.choice));
    }
}

TEST_F(ServerEndpointsTest, WithoutAUserDatabaseTheDefaultsHold) {
    GF_GetWebSocketPort();
    EXPECT_EQ(CurrentEndpoints(), DefaultsFor(kGlobalHost));
}

TEST_F(ServerEndpointsTest, AnEmptyDefaultHostIsLoggedAndStillApplied) {
    DeploymentEndpoints endpoints = Deployment::defaults();
    endpoints.globalSignallingHost = QString();
    Deployment::setEndpointsForTests(endpoints);
    DatabaseLogCapture log;
    GF_SetConnectionParamsGV("Automatic");
    EXPECT_EQ(CurrentEndpoints(), DefaultsFor(""));
    EXPECT_TRUE(log.Text().contains("[GF_SetConnectionParamsGV] WEBSocketHost void, set default host "));
}

TEST_F(ServerEndpointsTest, ConfigFileEndpoints) {
    struct Case {
        const char* name;
        QString text;
        EndpointValues expected;
    };
    EndpointValues onlyWebSocket = DefaultsFor(kGlobalHost);
    onlyWebSocket.webSocketHost = "signal.local";
    const Case cases[] = {
        {"empty file", "", DefaultsFor(kGlobalHost)},
        {"only the web socket host", "[ServerWebSocket]\nURL=signal.local\n", onlyWebSocket},
        {"every key",
         "[ServerWebSocket]\nURL=127.0.0.1\nport=8443\npath=/ws\n"
         "[RestAPI]\nURL=http://127.0.0.1\nport=8080\npath=/api\n"
         "[restapiauth]\nurl=\"http://127.0.0.1\"\nPORT=9090\nPath=/auth\n",
         {"127.0.0.1", 8443, "/ws", "http://127.0.0.1", 8080, "/api", "http://127.0.0.1", 9090, "/auth"}},
        {"ports that no connection could use",
         "[ServerWebSocket]\nport=abc\n[RestAPI]\nport=-5\n[RestAPIAuth]\nport=70000\n", DefaultsFor(kGlobalHost)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.text);
        DatabaseLogCapture log;
        GF_GetWebSocketPort();
        EXPECT_EQ(CurrentEndpoints(), c.expected);
        EXPECT_FALSE(GV_CustomIceServers);
        const QString text = log.Text();
        EXPECT_TRUE(text.contains("[GF_GetWebSocketPort]: Custom configuration file found"));
        EXPECT_TRUE(text.contains("[GF_GetWebSocketPort]: WEBSocketHost=" + c.expected.webSocketHost +
                                  " GV_RestApiURL=" + c.expected.restApiUrl +
                                  " GV_RestAPIAuthURL=" + c.expected.restApiAuthUrl));
    }
}

TEST_F(ServerEndpointsTest, TheConfigFileWinsOverTheStoredChoice) {
    UseUserDatabase("eu1.zr.test (Europe)");
    WriteConfig("[ServerWebSocket]\r\nURL=signal.local\r\n", IniTextEncoding::Utf16Le);
    GF_GetWebSocketPort();
    EXPECT_EQ(GV_WebSocketHost.get(), "signal.local");
    EXPECT_EQ(GV_RestApiURL.get(), "https://" + kGlobalHost);
}

TEST_F(ServerEndpointsTest, RelayServersInSectionOrder) {
    WriteConfig("[IceServers]\n"
                "zeta=turn:relay.local|turn|3478|user|secret\n"
                "alpha=stun:stun.local|stun|3478\n"
                "mid=turn:odd.local|turn|many\n",
                IniTextEncoding::Utf16Le);
    DatabaseLogCapture log;
    GF_GetWebSocketPort();
    EXPECT_TRUE(GV_CustomIceServers);
    const QMap<QString, CT_IceServer> servers = GV_IceServers.get();
    ASSERT_EQ(servers.keys(), QStringList({"0", "1", "2"}));
    const CT_IceServer& first = servers["0"];
    EXPECT_EQ(first.URL, "turn:relay.local");
    EXPECT_EQ(first.TType, "turn");
    EXPECT_EQ(first.port, 3478);
    EXPECT_EQ(first.username, "user");
    EXPECT_EQ(first.password, "secret");
    EXPECT_TRUE(first.id.isEmpty() && first.Trasport.isEmpty());
    const CT_IceServer& second = servers["1"];
    EXPECT_EQ(second.URL, "stun:stun.local");
    EXPECT_EQ(second.port, 3478);
    EXPECT_TRUE(second.username.isEmpty() && second.password.isEmpty());
    EXPECT_EQ(servers["2"].port, 0);
    EXPECT_TRUE(log.Text().contains("[GF_GetWebSocketPort]: stun:stun.local added "));
}

TEST_F(ServerEndpointsTest, ARepeatedReadingReplacesThePreviousRelayServers) {
    GV_IceServers = QMap<QString, CT_IceServer>{{"7", RelayServer("from the web API")}};
    WriteConfig("[IceServers]\na=stun:one.local|stun|1\nb=stun:two.local|stun|2\n");
    GF_GetWebSocketPort();
    GF_GetWebSocketPort();
    EXPECT_EQ(GV_IceServers.get().keys(), QStringList({"0", "1"}));
    EXPECT_EQ(GV_IceServers.get()["1"].URL, "stun:two.local");

    WriteConfig("[IceServers]\na=stun:three.local|stun|3\n");
    GF_GetWebSocketPort();
    EXPECT_EQ(GV_IceServers.get().keys(), QStringList({"0"}));
    EXPECT_EQ(GV_IceServers.get()["0"].URL, "stun:three.local");
}

// A private deployment names its content site beside its servers; only a web address with a
// host replaces the built-in site (the pop-ups' browser loads from it).
TEST_F(ServerEndpointsTest, TheContentSiteOfTheConfigFile) {
    const QString builtIn = Deployment::defaults().contentSiteUrl;
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"none named", "[ServerWebSocket]\nURL=signal.local\n", builtIn},
        {"https with a port", "[ContentSite]\nURL=https://127.0.0.1:8443/\n", "https://127.0.0.1:8443/"},
        {"http, quoted", "[contentsite]\nurl=\"http://content.local/\"\n", "http://content.local/"},
        {"a local file", "[ContentSite]\nURL=file:///etc/passwd\n", builtIn},
        {"a link of the program", "[ContentSite]\nURL=zandrexremote://123456789\n", builtIn},
        {"no host", "[ContentSite]\nURL=https:///path\n", builtIn},
        {"not an address", "[ContentSite]\nURL=content site\n", builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deployment::restoreEndpoints();
        WriteConfig(c.text);
        GF_GetWebSocketPort();
        EXPECT_EQ(Deployment::endpoints().contentSiteUrl, c.expected);
        EXPECT_EQ(Deployment::endpoints().globalSignallingHost, Deployment::defaults().globalSignallingHost);
    }
}

// The file is outside input: whatever it holds, the reading ends with usable endpoints.
TEST_F(ServerEndpointsTest, HostileConfigFiles) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray oversized =
        "[ServerWebSocket]\nURL=evil.local\n[IceServers]\n" +
        QByteArray("k=x|y|1\n").repeated(ServerConfig::kMaxFileBytes / 8 + 1);
    const Case cases[] = {
        {"larger than any configuration", oversized},
        {"random bytes", SeededRandomBytes(64 * 1024, 27)},
        {"odd UTF-16 length", QByteArray("\xFF\xFE[\0I\0c\0e\0", 11)},
        {"NUL bytes and no line breaks", QByteArray(4096, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(programFolder.filePath("SConf.ini"), c.bytes));
        GF_GetWebSocketPort();
        EXPECT_NE(GV_WebSocketHost.get(), "evil.local");
        EXPECT_GE(GV_WebSocketPort, 1);
        EXPECT_LE(GV_WebSocketPort, 65535);
    }
}

TEST_F(ServerEndpointsTest, AnOversizedFileIsLoggedAndLeavesTheDefaults) {
    GV_IceServers = QMap<QString, CT_IceServer>{{"0", RelayServer("kept")}};
    ASSERT_TRUE(WriteWholeFile(programFolder.filePath("SConf.ini"),
                               QByteArray(ServerConfig::kMaxFileBytes + 1, ';')));
    DatabaseLogCapture log;
    GF_GetWebSocketPort();
    EXPECT_EQ(CurrentEndpoints(), DefaultsFor(kGlobalHost));
    EXPECT_FALSE(GV_CustomIceServers);
    EXPECT_EQ(GV_IceServers.get()["0"].URL, "kept");
    EXPECT_TRUE(log.Text().contains("could not be read"));
}

}  // namespace
