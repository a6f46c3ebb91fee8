// The web API's line against the local service: calls one after the other share one kept
// connection, warmed connections serve the calls that follow, and a line that ends while a call
// waits answers it with a failure instead of leaving its caller waiting.

#include "local_web_api_fixture.h"

#include "server/network_settings.h"
#include "server/web_api_exchange.h"
#include "server/web_api_line.h"
#include "tools/localservice/bounded_tls_server.h"
#include "tools/localservice/local_service_core.h"

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

class WebApiLineTest : public LocalWebApiTest {
protected:
    void SetUp() override {
        LocalWebApiTest::SetUp();
        Answer(QStringLiteral("POST"), QStringLiteral("/api/getversion"), R"({"number":"5.0.0.1"})");
    }

    // Connections the service holds open: each made by a client and not yet ended.
    int OpenConnections() {
        return Service.onServiceThread([](LocalServiceCore& core) {
            const auto* listener = core.findChild<BoundedTlsServer*>();
            return listener ? listener->openConnections() : -1;
        });
    }

    // Open connections whose TLS handshake ended: the client's side of one is done by then.
    int EncryptedConnections() {
        return Service.onServiceThread([](LocalServiceCore& core) {
            const auto* listener = core.findChild<BoundedTlsServer*>();
            return listener ? listener->openConnections() - listener->handshakesInProgress() : -1;
        });
    }

    // The count once it settled on `expected` (a closed connection reaches the service a little
    // after its client let it go), or the last one seen.
    template <class Count>
    static int CountOnceAt(Count count, int expected) {
        int seen = -1;
        for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms))
            if ((seen = count()) == expected)
                break;
        return seen;
    }
    int OpenConnectionsOnceAt(int expected) {
        return CountOnceAt([this] { return OpenConnections(); }, expected);
    }

    WebApiReply Call() {
        WebApiExchange exchange;
        return exchange.send("POST", QUrl(Base() + QStringLiteral("/api/getversion")), "{}");
    }

    static WebApiLine::Call CallOf(const QString& url) {
        WebApiLine::Call call{.verb = "POST", .request = QNetworkRequest(QUrl(url)), .body = "{}"};
        SharedNetworkSettings::forProgram().applyTo(call.request);
        return call;
    }
};

TEST_F(WebApiLineTest, CallsOneAfterTheOtherShareOneConnection) {
    for (int i = 0; i < 3; ++i) {
        const WebApiReply reply = Call();
        ASSERT_TRUE(reply.succeeded()) << reply.error.toStdString();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, R"({"number":"5.0.0.1"})");
    }
    EXPECT_EQ(Requests().size(), 3u);
    // A new connection per call would leave three open: the line keeps every one it made.
    EXPECT_EQ(OpenConnectionsOnceAt(1), 1);
}

TEST_F(WebApiLineTest, WarmedConnectionsServeTheCallsThatFollow) {
    WebApiLine line;
    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    line.Warm(QUrl(Base()), settings.tls, settings.proxy, 2);
    // A call made while the warmed connections still shake hands may rightly open one of its own.
    ASSERT_EQ(CountOnceAt([this] { return EncryptedConnections(); }, 2), 2) << "the warm-up opened its two connections";
    EXPECT_TRUE(Requests().empty()) << "a warm-up sends no request";

    for (int i = 0; i < 2; ++i) {
        const WebApiReply answer = line.Send(CallOf(Base() + QStringLiteral("/api/getversion")));
        EXPECT_TRUE(answer.succeeded()) << answer.error.toStdString();
        EXPECT_EQ(answer.status, 200);
    }
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(OpenConnections(), 2) << "a call made a connection of its own";
}

TEST_F(WebApiLineTest, ALineThatEndsFailsTheCallThatWaits) {
    Service.setOverride(QStringLiteral("POST"), QStringLiteral("/api/getversion"), {.body = "{}", .delay = 30s});
    auto line = std::make_unique<WebApiLine>();
    auto waiting = std::async(std::launch::async, [&line, call = CallOf(Base() + QStringLiteral("/api/getversion"))] {
        return line->Send(call);
    });
    for (const auto end = std::chrono::steady_clock::now() + 20s; Requests().empty() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(Requests().size(), 1u);
    line.reset();
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready) << "the caller was left waiting";
    const WebApiReply answer = waiting.get();
    EXPECT_FALSE(answer.succeeded());
    EXPECT_EQ(answer.status, 0);
}

}  // namespace
