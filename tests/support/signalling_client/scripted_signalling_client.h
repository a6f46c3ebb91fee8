#pragma once
// One installation's signalling link, scripted by a test: it opens the secure web socket (trusting
// only the CA file it is given, or only the system store), logs in with the frame an
// installation sends, sends any text and waits for the frames it expects. It runs on a thread of
// its own and answers "ping" with "pong" as the program does, so a test may block between steps.
// Every method may be called from any thread but its own; the calls reach its thread through a
// queue of ours, so the thread sanitizer sees what they carry.

#include <QNetworkProxy>
#include <QString>
#include <QUrl>
#include <QWebSocketProtocol>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using namespace std::chrono_literals;

// How long a wait for something that should come may last: generous, since a loaded machine
// running a sanitizer build is slow; a wait that succeeds returns at once.
inline constexpr std::chrono::milliseconds kSignallingWait = 15s;

struct SignallingClientOptions {
    QUrl url{};
    // The only certificate trusted; empty: the system's store alone.
    QString caFilePath{};
    std::optional<QNetworkProxy> proxy{};
    bool answerPings = true;
};

// What an installation tells the service at login.
struct InstallationIdentity {
    QString idRemote{};  // empty before the first assignment
    QString password = QStringLiteral("secret-1234");
    QString remoteGuid{};
    QString computerName = QStringLiteral("TESTPC");
    QString versionRemote = QStringLiteral("4.8.0.1");
    // The operator account the login signs in, by user and password or by its token.
    QString operatorUser{};
    QString operatorPassword{};
    QString token{};
};

struct LoginAnswer {
    QString result;  // "authorized", "refused"; empty when none came
    QString idRemote;
    QString guidRemote;
    nlohmann::ordered_json frame;
};

class ScriptedSignallingClient {
public:
    explicit ScriptedSignallingClient(SignallingClientOptions options);
    ~ScriptedSignallingClient();

    // True once the TLS and web-socket handshakes are done.
    bool open(std::chrono::milliseconds timeout = kSignallingWait);
    // What made the last open fail (TLS or socket errors).
    QString errorText() const;
    bool isOpen() const;

    void send(const QString& text);
    // The first received text that `match` accepts, taken out of the inbox; other texts stay.
    std::optional<QString> awaitText(const std::function<bool(const QString&)>& match,
                                     std::chrono::milliseconds timeout = kSignallingWait);
    std::optional<QString> awaitExactly(const QString& text, std::chrono::milliseconds timeout = kSignallingWait);
    // The first received JSON frame with this "msg" (and "type", when given).
    std::optional<nlohmann::ordered_json> awaitFrame(const QString& msg, const QString& type = {},
                                                     std::chrono::milliseconds timeout = kSignallingWait);
    // Whether any text arrives within `quiet` (taken out of the inbox); for "nothing comes".
    std::optional<QString> anyTextWithin(std::chrono::milliseconds quiet);

    // Sends the login frame of `identity` (with `control` replaced when given) and waits for the
    // answer; an authorised answer's identifier becomes this client's own.
    LoginAnswer login(const InstallationIdentity& identity, std::optional<QString> control = std::nullopt,
                      std::chrono::milliseconds timeout = kSignallingWait);
    QString id() const;
    // A peer message from this client to `to`, written as an installation writes it.
    QString peerMessage(const QString& to, const QString& type, const QString& payload = {}) const;

    // A web-socket ping, as the program's heartbeat sends; true when its pong came within `timeout`.
    bool heartbeat(std::chrono::milliseconds timeout = kSignallingWait);

    void close(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // The close code once the connection has ended, waiting at most `timeout`.
    std::optional<int> awaitClosed(std::chrono::milliseconds timeout = kSignallingWait);

    static QString loginFrame(const InstallationIdentity& identity, const QString& control);

private:
    class Worker;
    struct Shared;
    std::shared_ptr<Shared> FShared;
    std::unique_ptr<class QThread> FThread;
    std::unique_ptr<class ThreadCallQueue> FCalls;  // lives on FThread; carries every call to the worker
    Worker* FWorker = nullptr;
    QString FId;
};
