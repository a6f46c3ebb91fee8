#include "tests/tools/localservice/local_service_fixture.h"
#include "tools/localservice/service_http_server.h"

#include <QSslSocket>

namespace {

using ordered_json = nlohmann::ordered_json;

class ServiceHttpServerTest : public LocalServiceTest {
protected:
    CurlAnswer Get(const QString& pathAndQuery, const QStringList& extra = {}) {
        return Curl(QStringList{"--cacert", Service.caFilePath()} + extra +
                    QStringList{Service.apiUrl(pathAndQuery).toString()});
    }
};

TEST_F(ServiceHttpServerTest, RoutesByVerbAndPath) {
    const CurlAnswer site = Get("/");
    EXPECT_EQ(site.status, 200);
    EXPECT_TRUE(site.body.contains("<html>"));
    EXPECT_EQ(Get("/api/unknown").status, 404);
    EXPECT_EQ(Get("/api/computers/whereisthehost").status, 404) << "where-is-host is a POST";
    EXPECT_EQ(Post("/", "{}").status, 404);
}

TEST_F(ServiceHttpServerTest, AnUpgradeElsewhereThanTheSignallingPathGets404) {
    const QStringList upgrade = {"--http1.1", "-H", "Connection: Upgrade", "-H", "Upgrade: websocket",
                                 "-H", "Sec-WebSocket-Version: 13", "-H", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=="};
    EXPECT_EQ(Get("/api/socket", upgrade).status, 404);
    EXPECT_EQ(Get("/socket/websocket/", upgrade).status, 404);
    auto client = LoggedIn();  // the signalling path itself still upgrades
    EXPECT_TRUE(client->isOpen());
}

TEST_F(ServiceHttpServerTest, EveryRequestIsJournaledWhole) {
    const CurlAnswer answer = Curl({"--cacert", Service.caFilePath(), "-X", "PUT", "-H", "Authorization: Bearer t0k",
                                    "--data-binary", "{\"a\":\"b\"}",
                                    Service.apiUrl("/api/computers/isonline?id_list=1|2").toString()});
    EXPECT_EQ(answer.status, 404);
    const auto request = Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.kind == JournalKind::Request; }, kSignallingWait);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->verb, QStringLiteral("PUT"));
    EXPECT_EQ(request->path, QStringLiteral("/api/computers/isonline"));
    EXPECT_EQ(request->query, QStringLiteral("id_list=1|2"));
    EXPECT_EQ(request->text, QStringLiteral("{\"a\":\"b\"}"));
    EXPECT_TRUE(std::any_of(request->headers.begin(), request->headers.end(), [](const auto& header) {
        return header.first.compare("authorization", Qt::CaseInsensitive) == 0 && header.second == "Bearer t0k";
    }));
}

TEST_F(ServiceHttpServerTest, AnOverrideReplacesAnOperationsAnswer) {
    Service.setOverride("POST", "/api/computers/whereisthehost", {.status = 200, .body = "{\"err\":\"MFA_REQUIRED\"}"});
    const CurlAnswer overridden = Post("/api/computers/whereisthehost", "{}");
    EXPECT_EQ(overridden.body, "{\"err\":\"MFA_REQUIRED\"}");
    Service.setOverride("GET", "/api/anything", {.status = 500, .body = "{}"});
    EXPECT_EQ(Get("/api/anything").status, 500);
    Service.clearOverrides();
    EXPECT_EQ(Post("/api/computers/whereisthehost", "{}").status, 400);
}

// curl asks for each URL in turn on one connection when the server lets it; "num_connects" says
// whether a request needed a new one. An answer given at once keeps the connection; a held-back
// answer closes it, so that it can never meet a later request.
TEST_F(ServiceHttpServerTest, AnAnswerGivenAtOnceKeepsItsConnectionAHeldBackOneClosesIt) {
    Service.setOverride("GET", "/api/held", {.status = 200, .body = "{}", .delay = std::chrono::milliseconds(100)});
    const QStringList urls = {Service.apiUrl("/api/unknown").toString(), Service.apiUrl("/api/unknown").toString(),
                              Service.apiUrl("/api/held").toString(), Service.apiUrl("/api/unknown").toString()};
    const CurlAnswer answer = Curl(QStringList{"--cacert", Service.caFilePath(), "-w", "[%{http_code} %{num_connects}]\n"} + urls);
    EXPECT_EQ(answer.body, "{}[404 1]\n{}[404 0]\n{}[200 0]\n{}[404 1]") << answer.error.toStdString();
}

TEST_F(ServiceHttpServerTest, ARequestOverTheLimitIsRefusedAndTheServiceRunsOn) {
    QTemporaryDir folder;
    const QString bodyFile = folder.filePath("body");
    QFile body(bodyFile);
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(QByteArray(ServiceHttpServer::kMaxRequestBytes + (1 << 20), 'x'));
    body.close();
    const CurlAnswer tooLong = Curl({"--cacert", Service.caFilePath(), "-X", "POST", "--data-binary", "@" + bodyFile,
                                     Service.apiUrl("/api/computers/whereisthehost").toString()});
    EXPECT_NE(tooLong.status, 200);
    EXPECT_TRUE(Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.note.startsWith(QStringLiteral("request over")); }, kSignallingWait));
    EXPECT_EQ(Get("/").status, 200);
}

TEST_F(ServiceHttpServerTest, GarbageAfterTheHandshakeLeavesTheServiceAnswering) {
    QSslSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(Service.caFilePath()));
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted("127.0.0.1", Service.port());
    ASSERT_TRUE(socket.waitForEncrypted(5000)) << socket.errorString().toStdString();
    socket.write(QByteArray(70000, '\0') + "\r\n\r\nGET / HTTP/1.1\r\n\r\n" + QByteArray(4096, '\xff'));
    socket.waitForBytesWritten(3000);
    socket.waitForDisconnected(3000);
    QSslSocket plain;  // no TLS at all
    plain.connectToHost("127.0.0.1", Service.port());
    ASSERT_TRUE(plain.waitForConnected(3000));
    plain.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    plain.waitForDisconnected(6000);
    EXPECT_EQ(Get("/").status, 200);
}

class WhereIsHostTest : public LocalServiceTest {
protected:
    void SetUp() override {
        LocalServiceTest::SetUp();
        Controller = LoggedIn();
        Host = LoggedIn(QStringLiteral("Pässword9"));
        ControllerGuid = Service.computer(Controller->id())->guid;
    }

    ordered_json Ask(const QString& hostId, const QString& password, const QString& hashed) {
        const ordered_json body = {{"id_remote", hostId.toStdString()}, {"password_remote", password.toStdString()},
                                   {"id_computer", ControllerGuid.toStdString()},
                                   {"hashed_password", hashed.toStdString()}, {"token", ""}};
        const CurlAnswer answer = Post("/api/computers/whereisthehost", QByteArray::fromStdString(body.dump()));
        EXPECT_EQ(answer.status, 200);
        return ordered_json::parse(answer.body.toStdString(), nullptr, false);
    }

    std::unique_ptr<ScriptedSignallingClient> Controller;
    std::unique_ptr<ScriptedSignallingClient> Host;
    QString ControllerGuid;
};

TEST_F(WhereIsHostTest, RefusalsAreAllTheSame) {
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QStringLiteral("Pässword9").toUtf8(), QCryptographicHash::Sha256).toHex());
    const struct {
        const char* name;
        QString id;
        QString password;
        QString hashed;
    } refusals[] = {
        {"unknown identifier", "100000001", "Pässword9", "0"},
        {"wrong password", Host->id(), "Password9", "0"},
        {"digest sent as clear", Host->id(), digest, "0"},
        {"clear sent as digest", Host->id(), "Pässword9", "1"},
        {"empty password", Host->id(), "", "0"},
    };
    for (const auto& refusal : refusals)
        EXPECT_EQ(Ask(refusal.id, refusal.password, refusal.hashed), ordered_json({{"err", "HNOTF"}})) << refusal.name;
    // A request the client could not have meant is no refusal of the client's: 400, as anywhere
    // in the web API.
    for (const QByteArray& hostile : {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"id_remote\":5}"),
                                      QByteArray(20000, '['), QByteArray("{\"id_remote\":\"1\"}")}) {
        const CurlAnswer answer = Post("/api/computers/whereisthehost", hostile);
        EXPECT_EQ(answer.status, 400) << hostile.left(40).toStdString();
        EXPECT_EQ(answer.body, "{}");
    }
    Controller->send(Controller->peerMessage(Host->id(), "init"));
    EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("\"init\""))) << "no refusal grants";
}

TEST_F(WhereIsHostTest, ThePasswordOrItsDigestInEitherCaseFindsTheHostAndGrants) {
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QStringLiteral("Pässword9").toUtf8(), QCryptographicHash::Sha256).toHex());
    for (const auto& [password, hashed] : {std::pair{QStringLiteral("Pässword9"), "0"}, {digest.toLower(), "1"},
                                           {digest.toUpper(), "1"}}) {
        const ordered_json answer = Ask(Host->id(), password, hashed);
        EXPECT_EQ(answer, ordered_json({{"id", Service.computer(Host->id())->guid.toStdString()},
                                        {"id_remote", Host->id().toStdString()},
                                        {"device", "PC"},
                                        {"is_onbook", "1"},
                                        {"version_remote", "4.8.0.1"}}))
            << password.toStdString();
    }
    const QString init = Controller->peerMessage(Host->id(), "init");
    Controller->send(init);
    EXPECT_EQ(Host->awaitExactly(init), init);
}

TEST_F(WhereIsHostTest, AKnownHostThatIsOfflineIsFoundAndGranted) {
    const QString hostId = Host->id();
    Host.reset();
    ASSERT_TRUE(WaitUntil([&] { return !Service.computer(hostId)->online; }));
    EXPECT_EQ(Ask(hostId, "Pässword9", "0")["id_remote"], hostId.toStdString());
    Controller->send(Controller->peerMessage(hostId, "init"));
    EXPECT_EQ(Controller->awaitExactly("IDNOTFOUND"), "IDNOTFOUND");
}

}  // namespace
