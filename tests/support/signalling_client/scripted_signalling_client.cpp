#include "tests/support/signalling_client/scripted_signalling_client.h"

#include "tools/localservice/control_value.h"
#include "tools/localservice/thread_call_queue.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QWebSocket>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <openssl/crypto.h>

using ordered_json = nlohmann::ordered_json;

// What the client's thread and the test's thread share, under one lock.
struct ScriptedSignallingClient::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QString> inbox;
    bool connected = false;
    bool closed = false;
    int closeCode = 0;
    int pongs = 0;
    QString error;
    QString yourIp;
    QString guid;

    void update(const std::function<void()>& change) {
        {
            std::lock_guard guard(lock);
            change();
        }
        changed.notify_all();
    }
    // Waits until `ready` holds (under the lock) or the timeout passes; its last answer.
    bool waitUntil(std::chrono::milliseconds timeout, const std::function<bool()>& ready) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, timeout, ready);
    }
};

class ScriptedSignallingClient::Worker : public QObject {
public:
    Worker(const SignallingClientOptions& options, std::shared_ptr<Shared> shared)
        : FOptions(options), FShared(std::move(shared)) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!options.caFilePath.isEmpty())
            tls.setCaCertificates(QSslCertificate::fromPath(options.caFilePath));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        FSocket.setSslConfiguration(tls);
        if (options.proxy)
            FSocket.setProxy(*options.proxy);
        FSocket.setMaxAllowedIncomingFrameSize(16u << 20);
        FSocket.setMaxAllowedIncomingMessageSize(16u << 20);
        connect(&FSocket, &QWebSocket::connected, this, [this] { FShared->update([this] { FShared->connected = true; }); });
        connect(&FSocket, &QWebSocket::textMessageReceived, this, &Worker::onText);
        connect(&FSocket, &QWebSocket::pong, this, [this] { FShared->update([this] { ++FShared->pongs; }); });
        connect(&FSocket, &QWebSocket::disconnected, this, [this] {
            const int code = FSocket.closeCode();
            FShared->update([this, code] {
                FShared->closed = true;
                FShared->closeCode = code;
            });
        });
        connect(&FSocket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& error : errors)
                texts << error.errorString();
            FShared->update([&] { FShared->error += texts.join(u"; "); });
        });
        connect(&FSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
            const QString text = FSocket.errorString();
            FShared->update([&] {
                if (!FShared->error.isEmpty())
                    FShared->error += u"; ";
                FShared->error += text;
                FShared->closed = !FShared->connected || FShared->closed;
            });
        });
    }
    void open() { FSocket.open(FOptions.url); }
    void send(const QString& text) { FSocket.sendTextMessage(text); }
    void close(QWebSocketProtocol::CloseCode code) { FSocket.close(code); }
    void ping() { FSocket.ping(); }

private:
    void onText(const QString& text) {
        if (FOptions.answerPings && text == QStringLiteral("ping")) {
            FSocket.sendTextMessage(QStringLiteral("pong"));
            return;
        }
        FShared->update([&] { FShared->inbox.push_back(text); });
    }

    SignallingClientOptions FOptions;
    std::shared_ptr<Shared> FShared;
    QWebSocket FSocket;
};

ScriptedSignallingClient::ScriptedSignallingClient(SignallingClientOptions options)
    : FShared(std::make_shared<Shared>()), FThread(std::make_unique<QThread>()), FCalls(std::make_unique<ThreadCallQueue>()) {
    // Made on its thread, with its socket.
    FCalls->moveToThread(FThread.get());
    FThread->start();
    FCalls->run([&] { FWorker = new Worker(options, FShared); });
}

ScriptedSignallingClient::~ScriptedSignallingClient() {
    // OpenSSL's state for the thread goes with the socket: its own clean-up at the thread's exit
    // may come after the process's.
    FCalls->run([worker = FWorker] {
        delete worker;
        OPENSSL_thread_stop();
    });
    FThread->quit();
    FThread->wait();
}

bool ScriptedSignallingClient::open(std::chrono::milliseconds timeout) {
    FCalls->post([worker = FWorker] { worker->open(); });
    return FShared->waitUntil(timeout, [this] { return FShared->connected || FShared->closed; }) && isOpen();
}

QString ScriptedSignallingClient::errorText() const {
    std::lock_guard guard(FShared->lock);
    return FShared->error;
}

bool ScriptedSignallingClient::isOpen() const {
    std::lock_guard guard(FShared->lock);
    return FShared->connected && !FShared->closed;
}

void ScriptedSignallingClient::send(const QString& text) {
    FCalls->post([worker = FWorker, text] { worker->send(text); });
}

std::optional<QString> ScriptedSignallingClient::awaitText(const std::function<bool(const QString&)>& match,
                                                           std::chrono::milliseconds timeout) {
    std::optional<QString> found;
    FShared->waitUntil(timeout, [&] {
        auto& inbox = FShared->inbox;
        const auto hit = std::find_if(inbox.begin(), inbox.end(), match);
        if (hit == inbox.end())
            return false;
        found = *hit;
        inbox.erase(hit);
        return true;
    });
    return found;
}

std::optional<QString> ScriptedSignallingClient::awaitExactly(const QString& text, std::chrono::milliseconds timeout) {
    return awaitText([&](const QString& received) { return received == text; }, timeout);
}

std::optional<ordered_json> ScriptedSignallingClient::awaitFrame(const QString& msg, const QString& type,
                                                                 std::chrono::milliseconds timeout) {
    const auto isWanted = [&](const QString& text) {
        const ordered_json frame = ordered_json::parse(text.toStdString(), nullptr, false);
        return frame.is_object() && frame.value("msg", "") == msg.toStdString() &&
               (type.isEmpty() || frame.value("type", "") == type.toStdString());
    };
    const auto text = awaitText(isWanted, timeout);
    if (!text)
        return std::nullopt;
    return ordered_json::parse(text->toStdString());
}

std::optional<QString> ScriptedSignallingClient::anyTextWithin(std::chrono::milliseconds quiet) {
    return awaitText([](const QString&) { return true; }, quiet);
}

QString ScriptedSignallingClient::loginFrame(const InstallationIdentity& identity, const QString& control) {
    const auto text = [](const QString& value) { return value.toStdString(); };
    const ordered_json frame = {
        {"msg", "login"}, {"control", text(control)}, {"id_remote", text(identity.idRemote)},
        {"password_remote", text(identity.password)}, {"username", "SYSTEM"}, {"country", "Italy"},
        {"language", "it"}, {"ipaddress_lan", "127.0.0.1"}, {"os_version_number", "Linux"},
        {"os_version_full", "Debian GNU/Linux 12"}, {"computer_name", text(identity.computerName)},
        {"computer_descr", ""}, {"organization_name", ""}, {"version_remote", text(identity.versionRemote)},
        {"service", "0"}, {"screen_width", "1280"}, {"screen_height", "800"}, {"operator_user", text(identity.operatorUser)},
        {"operator_pwd", text(identity.operatorPassword)}, {"device", "PC"}, {"device_guid", "{00000000-0000-4000-8000-000000000001}"},
        {"remote_guid", text(identity.remoteGuid)}, {"pc_ram", "8589934592"}, {"pc_cpu", "Test CPU"},
        {"version", "x64"}, {"num_monitor", "1"}, {"allowonlyviewing", "0"}, {"notallowaddaddressbook", "0"},
        {"active_monitor", "0"}, {"token", text(identity.token)}, {"beta_channel", "0"}, {"is_rebranded", "0"}};
    return QString::fromStdString(frame.dump());
}

LoginAnswer ScriptedSignallingClient::login(const InstallationIdentity& identity, std::optional<QString> control,
                                            std::chrono::milliseconds timeout) {
    send(loginFrame(identity, control.value_or(SignallingControlValue(identity.password))));
    LoginAnswer answer;
    const auto frame = awaitFrame(QStringLiteral("response"), QStringLiteral("login"), timeout);
    if (!frame)
        return answer;
    answer.frame = *frame;
    answer.result = QString::fromStdString(frame->value("result", ""));
    answer.idRemote = QString::fromStdString(frame->value("id_remote", ""));
    answer.guidRemote = QString::fromStdString(frame->value("guid_remote", ""));
    if (answer.result == QStringLiteral("authorized")) {
        FId = answer.idRemote;
        const QString yourIp = QString::fromStdString(frame->value("your_ip", ""));
        FShared->update([&] {
            FShared->yourIp = yourIp;
            FShared->guid = answer.guidRemote;
        });
    }
    return answer;
}

QString ScriptedSignallingClient::id() const { return FId; }

QString ScriptedSignallingClient::peerMessage(const QString& to, const QString& type, const QString& payload) const {
    QString yourIp;
    QString guid;
    {
        std::lock_guard guard(FShared->lock);
        yourIp = FShared->yourIp;
        guid = FShared->guid;
    }
    ordered_json frame = {{"msg", "message"}, {"from", FId.toStdString()}, {"to", to.toStdString()},
                          {"type", type.toStdString()}, {"payload", payload.toStdString()}};
    if (type == QStringLiteral("init"))
        frame["VideoSetting"] = "VQ_Medium";
    frame.update(ordered_json{{"computer_descr", "TESTPC"}, {"computer_name", "TESTPC"},
                              {"ipaddress_lan", "127.0.0.1"}, {"ipaddress_public", yourIp.toStdString()},
                              {"organization_name", ""}, {"device", "PC"}, {"remoteversion", "4.8.0"},
                              {"fullremoteversion", "408000001"}, {"UseDefaultICE", "1"},
                              {"remoteguid", guid.toStdString()}, {"VideoCodec", "VP8"}});
    return QString::fromStdString(frame.dump());
}

bool ScriptedSignallingClient::heartbeat(std::chrono::milliseconds timeout) {
    int before = 0;
    {
        std::lock_guard guard(FShared->lock);
        before = FShared->pongs;
    }
    FCalls->post([worker = FWorker] { worker->ping(); });
    return FShared->waitUntil(timeout, [&] { return FShared->pongs > before; });
}

void ScriptedSignallingClient::close(QWebSocketProtocol::CloseCode code) {
    FCalls->post([worker = FWorker, code] { worker->close(code); });
}

std::optional<int> ScriptedSignallingClient::awaitClosed(std::chrono::milliseconds timeout) {
    if (!FShared->waitUntil(timeout, [this] { return FShared->closed; }))
        return std::nullopt;
    std::lock_guard guard(FShared->lock);
    return FShared->closeCode;
}
