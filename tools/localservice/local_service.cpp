#include "tools/localservice/local_service.h"

#include "tools/localservice/signalling_server.h"

#include <openssl/crypto.h>

LocalService::LocalService(LocalServiceOptions options) : FOptions(std::move(options)) {
    FThread.setObjectName(QStringLiteral("LocalService"));
    FCalls.moveToThread(&FThread);
}

LocalService::~LocalService() { stop(); }

bool LocalService::start() {
    if (FCore)
        return true;
    FThread.start();
    // Made on the service thread: the HTTP server's own web-socket server would not follow a move.
    FCalls.run([this] { FCore = new LocalServiceCore(FOptions, FJournal); });
    const bool started = onServiceThread([this](LocalServiceCore& core) { return core.start(FError); });
    if (!started) {
        stop();
        return false;
    }
    FPort = FCore->port();
    FCaFilePath = FCore->caFilePath();
    return true;
}

void LocalService::stop() {
    if (FCore) {
        // Deleted on its own thread, where its sockets live. OpenSSL's state for the thread goes
        // with it here: its own clean-up at the thread's exit may come after the process's.
        FCalls.run([core = FCore] {
            delete core;
            OPENSSL_thread_stop();
        });
        FCore = nullptr;
    }
    FThread.quit();
    FThread.wait();
}

QUrl LocalService::signallingUrl() const {
    return QUrl(QStringLiteral("wss://127.0.0.1:%1%2").arg(FPort).arg(FOptions.signallingPath));
}

QUrl LocalService::apiUrl(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(FPort).arg(path));
}

void LocalService::reset() {
    onServiceThread([](LocalServiceCore& core) { core.reset(); });
}

std::vector<ServiceComputer> LocalService::computers() {
    return onServiceThread([](LocalServiceCore& core) { return core.computers(); });
}

std::optional<ServiceComputer> LocalService::computer(const QString& id) {
    for (const ServiceComputer& known : computers())
        if (known.id == id)
            return known;
    return std::nullopt;
}

bool LocalService::sendText(const QString& id, const QString& text) {
    return onServiceThread([&](LocalServiceCore& core) { return core.signalling().sendText(id, text); });
}

bool LocalService::closeConnection(const QString& id, QWebSocketProtocol::CloseCode code) {
    return onServiceThread([&](LocalServiceCore& core) { return core.signalling().closeComputer(id, code); });
}

void LocalService::setLoginBehaviour(const LoginBehaviour& behaviour) {
    onServiceThread([&](LocalServiceCore& core) { core.state().loginBehaviour = behaviour; });
}

void LocalService::setYourIp(const QString& id, const QString& address) {
    onServiceThread([&](LocalServiceCore& core) { core.setYourIp(id, address); });
}

void LocalService::grant(const QString& caller, const QString& host) {
    onServiceThread([&](LocalServiceCore& core) { core.grant(caller, host); });
}

void LocalService::setPingInterval(std::chrono::milliseconds interval) {
    onServiceThread([&](LocalServiceCore& core) { core.signalling().setPingInterval(interval); });
}

void LocalService::setOverride(const QString& verb, const QString& path, const HttpAnswer& answer) {
    onServiceThread([&](LocalServiceCore& core) { core.routes().setOverride(verb, path, answer); });
}

void LocalService::clearOverrides() {
    onServiceThread([](LocalServiceCore& core) { core.routes().clearOverrides(); });
}
