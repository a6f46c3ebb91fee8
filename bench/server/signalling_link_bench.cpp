// Round-trip time of a frame relayed between two signalling links through the local service
// (TLS, the service's relay and each side's main-thread event queue), beside the limit measured in
// the same run: a frame echoed over a plain web-socket pair on loopback.

#include "server/network_settings.h"
#include "server/signalling_link.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tools/localservice/control_value.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>
#include <deque>
#include <functional>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "signalling_link_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// One installation's link, with the texts it received kept in order.
class LinkEnd final : public ISignallingLinkEvents {
public:
    explicit LinkEnd(const QString& guid) : FGuid(guid), Link(*this, Context) {}

    void linkConnected() override { Connected = true; }
    void linkText(const QString& text) override { Texts.push_back(text); }
    void linkDisconnected(int) override { Connected = false; }
    void linkError(const QString&) override {}
    void linkBeforeHeartbeat() override {}

    bool logIn() {
        InstallationIdentity identity;
        identity.remoteGuid = FGuid;
        if (!PumpUntil([&] { return Connected; }))
            return false;
        Link.send(ScriptedSignallingClient::loginFrame(identity, SignallingControlValue(identity.password)));
        if (!PumpUntil([&] { return !Texts.empty(); }))
            return false;
        const auto answer = nlohmann::ordered_json::parse(Texts.front().toStdString(), nullptr, false);
        Texts.clear();
        Id = QString::fromStdString(answer.value("id_remote", ""));
        return !Id.isEmpty();
    }
    QString messageTo(const QString& to) const {
        return QStringLiteral("{\"msg\":\"message\",\"from\":\"%1\",\"to\":\"%2\",\"type\":\"candidate\",\"payload\":\"x\"}")
            .arg(Id, to);
    }

    QString FGuid;
    ThreadEventQueue Context;
    SignallingLink Link;
    bool Connected = false;
    std::deque<QString> Texts;
    QString Id;
};

void BM_RelayedRoundTrip(benchmark::State& state) {
    App();
    QTemporaryDir folder;
    LocalService service;
    if (!service.start() ||
        !WriteSConf(folder.path(), {.port = service.port(), .signallingPath = "/socket/websocket",
                                    .caFilePath = service.caFilePath()})) {
        state.SkipWithError("no local service");
        return;
    }
    const SignallingLinkSettings settings{.url = service.signallingUrl(),
                                          .network = SharedNetworkSettings::load(folder.path())};
    LinkEnd a(QStringLiteral("bench-guid-a"));
    LinkEnd b(QStringLiteral("bench-guid-b"));
    a.Link.start(settings);
    b.Link.start(settings);
    if (!a.logIn() || !b.logIn()) {
        state.SkipWithError("login failed");
        return;
    }
    service.grant(a.Id, b.Id);
    const QString toB = a.messageTo(b.Id);
    const QString toA = b.messageTo(a.Id);
    for (auto _ : state) {
        a.Link.send(toB);
        if (!PumpUntil([&] { return !b.Texts.empty(); })) {
            state.SkipWithError("relay lost a frame");
            return;
        }
        b.Texts.clear();
        b.Link.send(toA);
        if (!PumpUntil([&] { return !a.Texts.empty(); })) {
            state.SkipWithError("relay lost a frame");
            return;
        }
        a.Texts.clear();
    }
    state.SetLabel("A -> service -> B -> service -> A, TLS");
}
BENCHMARK(BM_RelayedRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The limit: a frame to a plain web-socket server on another thread and back.
void BM_PlainWebSocketEcho(benchmark::State& state) {
    App();
    QThread serverThread;
    auto* server = new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
    if (!server->listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no listen");
        delete server;
        return;
    }
    const quint16 port = server->serverPort();
    server->moveToThread(&serverThread);
    QObject::connect(server, &QWebSocketServer::newConnection, server, [server] {
        QWebSocket* socket = server->nextPendingConnection();
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket](const QString& text) { socket->sendTextMessage(text); });
    });
    serverThread.start();
    QWebSocket client;
    std::deque<QString> received;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) { received.push_back(text); });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    if (!PumpUntil([&] { return client.state() == QAbstractSocket::ConnectedState; })) {
        state.SkipWithError("no connection");
    } else {
        const QString frame = QStringLiteral("{\"msg\":\"message\",\"type\":\"candidate\",\"payload\":\"x\"}");
        for (auto _ : state) {
            client.sendTextMessage(frame);
            PumpUntil([&] { return !received.empty(); });
            received.clear();
        }
        state.SetLabel("client -> echo -> client, plain");
    }
    client.abort();
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
}
BENCHMARK(BM_PlainWebSocketEcho)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
