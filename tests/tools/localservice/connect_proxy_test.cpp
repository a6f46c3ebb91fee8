#include "tests/tools/localservice/local_service_fixture.h"
#include "tools/localservice/connect_proxy.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

class ConnectProxyTest : public LocalServiceTest {
protected:
    // The proxy's answer line to `head` sent as it stands.
    QByteArray AnswerTo(const QByteArray& head) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, Proxy.port());
        EXPECT_TRUE(socket.waitForConnected(3000));
        socket.write(head);
        socket.waitForBytesWritten(3000);
        while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
        }
        return socket.readLine().trimmed();
    }

    ConnectProxy Proxy;
};

TEST_F(ConnectProxyTest, SecureWebSocketWorksThroughTheProxy) {
    auto client = Client(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", Proxy.port()));
    ASSERT_TRUE(client->open()) << client->errorText().toStdString();
    EXPECT_EQ(client->login({}).result, QStringLiteral("authorized"));
    EXPECT_TRUE(client->heartbeat());
    EXPECT_EQ(Proxy.tunnelsOpened(), 1);

    const CurlAnswer viaCurl = Curl({"--cacert", Service.caFilePath(), "-x",
                                     QStringLiteral("http://127.0.0.1:%1").arg(Proxy.port()),
                                     Service.apiUrl("/").toString()});
    EXPECT_EQ(viaCurl.status, 200) << viaCurl.error.toStdString();
    EXPECT_EQ(Proxy.tunnelsOpened(), 2);
}

TEST_F(ConnectProxyTest, HostileOrForbiddenHeads) {
    QTcpServer closedPort;  // a port that nobody listens on once closed
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    const quint16 unused = closedPort.serverPort();
    closedPort.close();

    const struct {
        QByteArray head;
        QByteArray answer;
    } cases[] = {
        {"GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"CONNECT 127.0.0.1 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"CONNECT 127.0.0.1:99999 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"CONNECT 192.0.2.1:443 HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"CONNECT example.com:443 HTTP/1.1\r\nHost: example.com\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"CONNECT 127.0.0.1:" + QByteArray::number(unused) + " HTTP/1.1\r\n\r\n", "HTTP/1.1 502 Bad Gateway"},
        {"CONNECT 127.0.0.1:443 HTTP/1.1\r\nX: " + QByteArray(ConnectProxyCore::kMaxHeadBytes, 'a'),
         "HTTP/1.1 400 Bad Request"},
        {"\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& hostile : cases)
        EXPECT_EQ(AnswerTo(hostile.head), hostile.answer) << hostile.head.left(60).toStdString();
    EXPECT_EQ(Proxy.tunnelsOpened(), 0);
    EXPECT_EQ(AnswerTo("CONNECT localhost:" + QByteArray::number(Service.port()) + " HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 200 Connection established");
}

}  // namespace
