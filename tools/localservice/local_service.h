#pragma once
// A local signalling service and web API on its own thread, for test fixtures: a test that
// blocks its own thread never stalls the service. Every method may be called from any thread
// but the service's own; each waits for the service thread to carry it out.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/service_journal.h"
#include "tools/localservice/service_options.h"
#include "tools/localservice/thread_call_queue.h"

#include <QThread>
#include <QUrl>
#include <QWebSocketProtocol>
#include <chrono>
#include <memory>
#include <type_traits>

class LocalService {
public:
    explicit LocalService(LocalServiceOptions options = {});
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Starts the thread, makes the certificate and listens; false with errorString() on failure.
    bool start();
    void stop();
    bool isRunning() const { return FCore != nullptr; }
    QString errorString() const { return FError; }

    quint16 port() const { return FPort; }
    QString caFilePath() const { return FCaFilePath; }
    // "wss://127.0.0.1:port" + the signalling path.
    QUrl signallingUrl() const;
    // "https://127.0.0.1:port" + `path`.
    QUrl apiUrl(const QString& path) const;

    ServiceJournal& journal() { return FJournal; }

    void reset();
    std::vector<ServiceComputer> computers();
    std::optional<ServiceComputer> computer(const QString& id);
    // Any text to the connection of `id` ("ping", "IDNOTFOUND", {"cmd":...}, notifications).
    bool sendText(const QString& id, const QString& text);
    bool closeConnection(const QString& id, QWebSocketProtocol::CloseCode code);
    void setLoginBehaviour(const LoginBehaviour& behaviour);
    // The "your_ip" that `id` is told from its next login on.
    void setYourIp(const QString& id, const QString& address);
    void grant(const QString& caller, const QString& host);
    void setPingInterval(std::chrono::milliseconds interval);
    void setOverride(const QString& verb, const QString& path, const HttpAnswer& answer);
    void clearOverrides();

    // Runs `work` with the core on the service thread and returns its result (a default value
    // when the service is not running).
    template <typename Work>
    auto onServiceThread(Work&& work) -> std::invoke_result_t<Work, LocalServiceCore&> {
        using Result = std::invoke_result_t<Work, LocalServiceCore&>;
        if (!FCore)
            return Result();
        LocalServiceCore& core = *FCore;
        return FCalls.call([&]() -> Result { return work(core); });
    }

private:
    LocalServiceOptions FOptions;
    ServiceJournal FJournal;
    QThread FThread;
    ThreadCallQueue FCalls;  // lives on the service thread: every call reaches the core through it
    LocalServiceCore* FCore = nullptr;
    QString FError;
    quint16 FPort = 0;
    QString FCaFilePath;
};
