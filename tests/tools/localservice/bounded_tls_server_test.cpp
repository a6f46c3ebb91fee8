#include "tests/support/line_child_process.h"
#include "tests/tools/localservice/local_service_fixture.h"
#include "tests/tools/localservice/silent_connection.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPerAddress = 16;

LocalServiceOptions Bounded() {
    LocalServiceOptions options;
    options.limits.tls = {.handshakeTimeout = 1500ms, .maxHandshakes = 64, .maxHandshakesPerAddress = kPerAddress};
    options.limits.requestTimeout = 2s;
    return options;
}

class BoundedTlsServerTest : public LocalServiceTest {
protected:
    BoundedTlsServerTest() : LocalServiceTest(Bounded()) {}

    CurlAnswer Get(const QString& path) {
        return Curl({"--cacert", Service.caFilePath(), Service.apiUrl(path).toString()});
    }
};

TEST_F(BoundedTlsServerTest, AThousandSilentConnectionsCostTheServiceNothingLasting) {
    rlimit descriptors{};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
    std::vector<std::unique_ptr<SilentConnection>> silent;
    for (int i = 0; i < 1000; ++i) {
        silent.push_back(std::make_unique<SilentConnection>("127.0.0.2", Service.port()));
        ASSERT_TRUE(silent.back()->connected()) << i;
    }
    // Over the cap of its address, a connection is closed at once; the rest wait for a hello.
    EXPECT_TRUE(WaitUntil([&] { return CountEnded(silent) >= silent.size() - kPerAddress; }, 10s))
        << CountEnded(silent) << " of " << silent.size() << " ended";

    // Meanwhile a client from another address is served, over HTTPS and the web socket.
    EXPECT_EQ(Get("/").status, 200);
    auto client = LoggedIn();
    EXPECT_TRUE(client->isOpen());

    // The held ones end at the handshake time-out, not when the client gives up.
    EXPECT_TRUE(WaitUntil([&] { return CountEnded(silent) == silent.size(); }, 10s));
    EXPECT_TRUE(client->heartbeat()) << "a logged-in client is no laggard";
    EXPECT_EQ(Get("/").status, 200);
}

TEST_F(BoundedTlsServerTest, AConnectionThatNeverAsksAnythingIsEndedAfterTheHandshake) {
    QSslSocket idle;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(Service.caFilePath()));
    idle.setSslConfiguration(tls);
    idle.connectToHostEncrypted("127.0.0.1", Service.port());
    ASSERT_TRUE(idle.waitForEncrypted(5000)) << idle.errorString().toStdString();
    idle.write("GET / HTTP/1.1\r\nHost: x\r\n");  // never the empty line that ends the request
    EXPECT_TRUE(idle.waitForDisconnected(8000)) << "still open after the request time-out";
    EXPECT_EQ(Get("/").status, 200);

    // A kept connection that asks nothing after its answer ends alike.
    QSslSocket kept;
    kept.setSslConfiguration(tls);
    kept.connectToHostEncrypted("127.0.0.1", Service.port());
    ASSERT_TRUE(kept.waitForEncrypted(5000)) << kept.errorString().toStdString();
    kept.write("GET /api/unknown HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    EXPECT_TRUE(WaitUntil([&] {
        kept.waitForReadyRead(100);
        answer += kept.readAll();
        return answer.endsWith("{}");
    }, 5s)) << answer.toStdString();
    EXPECT_TRUE(answer.contains("Connection: keep-alive")) << answer.toStdString();
    EXPECT_TRUE(kept.waitForDisconnected(8000)) << "a kept connection outlived the request time-out";
}

// Out of descriptors, Qt's listener spins on its failing accept (and with QSslServer it stayed
// deaf after a burst). Connections are capped below the descriptor limit instead: the program runs
// with few descriptors, silent connections from many addresses (under every per-address cap) fill
// its share, and it must then refuse at once, accept again once they end, and count every
// connection that ended, HTTPS and web socket, as gone.
TEST(BoundedTlsServerProgram, OpenConnectionsStayBelowTheDescriptorLimit) {
    QTemporaryDir folder;
    const std::string program = (qEnvironmentVariable("ZR_BUILD_BIN") + "/ZandrexLocalService").toStdString();
    // 96 descriptors leave room for 32 connections. Its log lines (standard error) come among its
    // output lines, after the port.
    LineChildProcess service(std::vector<std::string>{"/bin/sh", "-c",
                                                      "exec /usr/bin/prlimit --nofile=96:96 \"$0\" --ca-file \"$1\" 2>&1",
                                                      program, folder.filePath("ca.pem").toStdString()},
                             {});
    std::size_t from = 0;
    const quint16 port = quint16(std::stoi("0" + service.waitLine("", from, 20s)));
    ASSERT_NE(port, 0);
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(port);

    std::vector<std::unique_ptr<SilentConnection>> silent;
    for (int i = 0; i < 200; ++i) {
        const std::string address = "127.0.1." + std::to_string(i + 1);
        silent.push_back(std::make_unique<SilentConnection>(address.c_str(), port, SilentConnection::Connect::InBackground));
    }
    std::size_t refusals = from;
    EXPECT_NE(service.waitLine("", refusals, 20s).find("too many open connections"), std::string::npos);
    silent.clear();
    EXPECT_TRUE(WaitUntil([&] { return Curl({"--cacert", folder.filePath("ca.pem"), url}).status == 200; }, 20s))
        << "the listener no longer accepts";

    const QUrl signalling(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(port));
    for (int i = 0; i < 40; ++i) {
        const CurlAnswer answer = Curl({"--cacert", folder.filePath("ca.pem"), url});
        ASSERT_EQ(answer.status, 200) << i << ": " << answer.error.toStdString();
        ScriptedSignallingClient client({.url = signalling, .caFilePath = folder.filePath("ca.pem")});
        ASSERT_TRUE(client.open()) << i;
        client.close();
        ASSERT_TRUE(client.awaitClosed());
    }
    for (const std::string& line : service.lines())
        EXPECT_EQ(line.find("accept failed"), std::string::npos) << line;
}

}  // namespace
