#include "server/signalling_link.h"

#include "foundation/date_time_utils.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "server/network_functions.h"
#include "server/signalling_traffic_log.h"

#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <optional>

namespace {

// How often the link looks at its deadlines, in real time: short enough for the 3-s pong timeout,
// and for a test's advanced clock to be noticed at once.
constexpr std::chrono::milliseconds kTick{20};

QString DateTimeText(TDateTime value) {
    return value == 0 ? QStringLiteral("0")
                      : DateTimeToQDateTime(value).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

}  // namespace

// Lives on the link's thread and owns everything there; no member is touched from elsewhere.
class SignallingLinkWorker : public QObject {
public:
    SignallingLinkWorker(SignallingLink& link, ISignallingLinkEvents& events, ThreadEventQueue& eventQueue)
        : FLink(link), FEvents(events), FEventQueue(eventQueue) {}

    void initialise() {
        FTimer = new QTimer(this);
        FTimer->setInterval(kTick);
        connect(FTimer, &QTimer::timeout, this, [this] { onTick(); });
        FTimer->start();
    }

    void start(const SignallingLinkSettings& settings) {
        FSettings = settings;
        closeSocket(false);
        resetWatchdog();
        FWatchdogOn = true;
        open();
    }

    void stop() {
        FWatchdogOn = false;
        FNextTry.reset();
        closeSocket(true);
    }

    void resetWatchdog() {
        FBackoff.reset();
        GF_WriteLog(QStringLiteral("[TPrimaryForm.ResetWatchdog] "), false);
    }

    void send(const QString& text) {
        if (!FSocket || FPhase != Phase::Open) {
            ++FLink.FCounters.dropped;
            trace(u"dropped", text);
            return;
        }
        FSocket->sendTextMessage(text);
        ++FLink.FCounters.sent;
        trace(u"out", text);
    }

    void setReadTimeout(std::chrono::milliseconds timeout) { FReadTimeout = timeout; }

    void setTrafficLog(const QString& path) {
        FTrace.reset();
        if (!path.isEmpty())
            FTrace = std::make_unique<SignallingTrafficLog>(path);
    }

    // Drops the socket without any report: the owner is going away.
    void shutDown() {
        FWatchdogOn = false;
        if (FTimer)
            FTimer->stop();
        if (FSocket) {
            FSocket->disconnect(this);
            FSocket->abort();
            delete FSocket;
            FSocket = nullptr;
        }
        FLink.FConnected.Set(false);
    }

private:
    enum class Phase { Idle, Connecting, Open };

    void report(std::function<void()> call) { FEventQueue.Post(std::move(call)); }

    void trace(QStringView what, const QString& text = QString()) {
        if (FTrace)
            FTrace->write(what, text);
    }

    // A message in several frames: each frame but its last sets the time the next must come by.
    void onFrame(bool isLastFrame) {
        if (isLastFrame)
            FNextFrameDeadline.reset();
        else
            FNextFrameDeadline = Clock::now() + FReadTimeout;
    }

    void open() {
        FSocket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        FSocket->setMaxAllowedIncomingMessageSize(SignallingLink::kMaxIncomingMessageBytes);
        FSocket->setMaxAllowedIncomingFrameSize(SignallingLink::kMaxIncomingMessageBytes);
        QSslConfiguration tls = FSettings.network.tls;
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        FSocket->setSslConfiguration(tls);
        // Explicit, also when no proxy is configured: neither the environment nor an
        // application-wide default may route the link elsewhere.
        FSocket->setProxy(FSettings.network.proxy);
        connect(FSocket, &QWebSocket::connected, this, [this] { onConnected(); });
        connect(FSocket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState)
                onEnded();
        });
        connect(FSocket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { onText(text); });
        connect(FSocket, &QWebSocket::textFrameReceived, this, [this](const QString&, bool last) { onFrame(last); });
        connect(FSocket, &QWebSocket::binaryFrameReceived, this, [this](const QByteArray&, bool last) { onFrame(last); });
        connect(FSocket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
            trace(u"in binary ignored, bytes:", QString::number(data.size()));
            GF_WriteLog(QStringLiteral("[WebSocketMessage] binary frame of %1 bytes ignored").arg(data.size()), true);
        });
        connect(FSocket, &QWebSocket::pong, this, [this](quint64, const QByteArray&) { onPong(); });
        // Qt 6.4 names the signal error(); errorOccurred() came later.
        connect(FSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
            const QString text = FSocket->errorString();
            trace(u"error", text);
            report([events = &FEvents, text] { events->linkError(text); });
        });
        connect(FSocket, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& error : errors)
                texts << error.errorString();
            const QString text = QStringLiteral("TLS: ") + texts.join(QStringLiteral("; "));
            trace(u"error", text);
            report([events = &FEvents, text] { events->linkError(text); });
        });
        FPhase = Phase::Connecting;
        FConnectDeadline = Clock::now() + SignallingLink::kConnectTimeout;
        ++FLink.FCounters.opens;
        trace(u"open", FSettings.url.toString());
        FSocket->open(QNetworkRequest(FSettings.url));
    }

    void onConnected() {
        FPhase = Phase::Open;
        FLink.FConnected.Set(true);
        FPingDeadline.reset();
        FNextHeartbeat = Clock::now() + SignallingLink::kHeartbeatInterval;
        trace(u"connected");
        report([events = &FEvents] { events->linkConnected(); });
    }

    void onText(const QString& text) {
        trace(u"in", text);
        // The service's own keep-alive, answered here so that a busy main thread cannot miss it.
        if (text == QStringLiteral("ping")) {
            FSocket->sendTextMessage(QStringLiteral("pong"));
            ++FLink.FCounters.textPongs;
            trace(u"out", QStringLiteral("pong"));
            return;
        }
        report([events = &FEvents, text] { events->linkText(text); });
    }

    void onPong() {
        FPingDeadline.reset();
        ++FLink.FCounters.pongs;
    }

    // The socket reached the unconnected state: a lost connection, or a try that failed. The
    // next try is scheduled before anyone hears of the end, so that whoever reacts to it (a test
    // moving its clock) finds the watchdog already set.
    void onEnded() {
        const Phase was = FPhase;
        const int code = FSocket ? int(FSocket->closeCode()) : 0;
        discardSocket();
        trace(was == Phase::Open ? u"closed, code:" : u"opening failed, code:", QString::number(code));
        if (FWatchdogOn) {
            if (was == Phase::Open)
                setWatchdogFromActivity();
            FNextTry = Clock::now() + std::chrono::seconds(FBackoff.intervalSeconds());
        }
        if (was == Phase::Open) {
            report([events = &FEvents, code] { events->linkDisconnected(code); });
        } else {
            ++FLink.FCounters.failedOpens;
            report([events = &FEvents] { events->linkOpeningFailed(); });
        }
    }

    // Aborts the socket; its end is handled as the socket's own, once, even if no state change comes.
    void abortSocket() {
        QWebSocket* socket = FSocket;
        socket->abort();
        if (FSocket == socket)
            onEnded();
    }

    void discardSocket() {
        FPhase = Phase::Idle;
        FLink.FConnected.Set(false);
        FPingDeadline.reset();
        FNextFrameDeadline.reset();
        if (!FSocket)
            return;
        FSocket->disconnect(this);
        FSocket->deleteLater();
        FSocket = nullptr;
    }

    // Ends the current socket; a lost open connection is reported when `reportLoss` is set.
    void closeSocket(bool reportLoss) {
        if (!FSocket)
            return;
        const bool wasOpen = FPhase == Phase::Open;
        trace(u"closed by the program");
        FSocket->disconnect(this);
        FSocket->abort();
        discardSocket();
        if (reportLoss && wasOpen)
            report([events = &FEvents] { events->linkDisconnected(int(QWebSocketProtocol::CloseCodeNormal)); });
    }

    void setWatchdogFromActivity() {
        const TDateTime last = GV_LastMessageTime.load();
        const TDateTime now = NowDateTime();
        const int32_t interval = FBackoff.setFromLastActivity(last, now);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SetWatchDog] interval %1 : Now  -> %2  LastInOutcominignConnection -> %3 diff %4")
                        .arg(interval)
                        .arg(DateTimeText(now), DateTimeText(last))
                        .arg(ReconnectBackoff::ageSeconds(last, now)),
                    false);
    }

    void onTick() {
        const auto now = Clock::now();
        if (FPhase == Phase::Connecting && now >= FConnectDeadline) {
            GF_WriteLog(QStringLiteral("[WebSocketConnect] no connection within 5 s, try abandoned"), true);
            abortSocket();
            return;
        }
        if (FPhase == Phase::Open && FNextFrameDeadline && now >= *FNextFrameDeadline) {
            GF_WriteLog(QStringLiteral("[WebSocketMessage] no next frame within %1 ms, connection aborted")
                            .arg(FReadTimeout.count()),
                        true);
            trace(u"read time-out");
            ++FLink.FCounters.readTimeouts;
            abortSocket();
            return;
        }
        if (FPhase == Phase::Open)
            keepAlive(now);
        if (FPhase == Phase::Idle && FWatchdogOn && FNextTry && now >= *FNextTry)
            watchdogTry(now);
    }

    void keepAlive(std::chrono::steady_clock::time_point now) {
        if (FPingDeadline && now >= *FPingDeadline) {
            GF_WriteLog(QStringLiteral("[WebSocketHeartBeat] no pong within 3 s, connection aborted"), true);
            abortSocket();
            return;
        }
        if (now < FNextHeartbeat)
            return;
        report([events = &FEvents] { events->linkBeforeHeartbeat(); });
        FNextHeartbeat = now + SignallingLink::kHeartbeatInterval;
        if (!FPingDeadline)
            FPingDeadline = now + SignallingLink::kPongTimeout;
        FSocket->ping();
        ++FLink.FCounters.heartbeats;
        trace(u"heartbeat");
    }

    void watchdogTry(std::chrono::steady_clock::time_point now) {
        const bool online = NF_IsConnectedToInternet();
        if (!FBackoff.beforeTry(online)) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.WebSocketBeforeWatchDog] no internet Interval: %1")
                            .arg(FBackoff.intervalSeconds()),
                        false);
            ++FLink.FCounters.skippedTries;
            FNextTry = now + std::chrono::seconds(FBackoff.intervalSeconds());
            return;
        }
        GF_WriteLog(QStringLiteral("[TPrimaryForm.WebSocketBeforeWatchDog] Interval: %1").arg(FBackoff.intervalSeconds()),
                    false);
        FNextTry.reset();
        open();
    }

    SignallingLink& FLink;
    ISignallingLinkEvents& FEvents;
    ThreadEventQueue& FEventQueue;
    SignallingLinkSettings FSettings;
    QTimer* FTimer = nullptr;
    QWebSocket* FSocket = nullptr;
    Phase FPhase = Phase::Idle;
    ReconnectBackoff FBackoff;
    bool FWatchdogOn = false;
    std::optional<std::chrono::steady_clock::time_point> FNextTry;
    std::optional<std::chrono::steady_clock::time_point> FPingDeadline;
    std::optional<std::chrono::steady_clock::time_point> FNextFrameDeadline;
    std::chrono::milliseconds FReadTimeout = SignallingLink::kDefaultReadTimeout;
    std::unique_ptr<SignallingTrafficLog> FTrace;
    std::chrono::steady_clock::time_point FConnectDeadline{};
    std::chrono::steady_clock::time_point FNextHeartbeat{};
};

SignallingLink::SignallingLink(ISignallingLinkEvents& events, ThreadEventQueue& eventQueue) {
    FThread.setObjectName(QStringLiteral("SignallingLink"));
    FWorker = new SignallingLinkWorker(*this, events, eventQueue);
    FWorker->moveToThread(&FThread);
    FCommands.moveToThread(&FThread);
    // Both run on the link's thread itself: the worker is made ready as the thread begins and
    // freed, with its socket, as the thread ends.
    QObject::connect(&FThread, &QThread::started, &FThread, [worker = FWorker] { worker->initialise(); },
                     Qt::DirectConnection);
    QObject::connect(&FThread, &QThread::finished, &FThread, [this, worker = FWorker] {
        worker->shutDown();
        delete worker;
        std::lock_guard ended(FEndLock);
    }, Qt::DirectConnection);
    FThread.start();
}

SignallingLink::~SignallingLink() {
    FThread.quit();
    FThread.wait();
    std::lock_guard ended(FEndLock);
}

void SignallingLink::start(const SignallingLinkSettings& settings) {
    FCommands.Post([worker = FWorker, settings] { worker->start(settings); });
}

void SignallingLink::stop() {
    FCommands.Post([worker = FWorker] { worker->stop(); });
}

void SignallingLink::resetWatchdog() {
    FCommands.Post([worker = FWorker] { worker->resetWatchdog(); });
}

void SignallingLink::send(const QString& text) {
    FCommands.Post([worker = FWorker, text] { worker->send(text); });
}

void SignallingLink::setReadTimeout(std::chrono::milliseconds timeout) {
    FCommands.Post([worker = FWorker, timeout] { worker->setReadTimeout(timeout); });
}

void SignallingLink::setTrafficLog(const QString& path) {
    FCommands.Post([worker = FWorker, path] { worker->setTrafficLog(path); });
}

SignallingLinkCounters SignallingLink::counters() const {
    return {.opens = FCounters.opens, .failedOpens = FCounters.failedOpens, .skippedTries = FCounters.skippedTries, .heartbeats = FCounters.heartbeats,
            .pongs = FCounters.pongs, .textPongs = FCounters.textPongs, .sent = FCounters.sent,
            .dropped = FCounters.dropped, .readTimeouts = FCounters.readTimeouts};
}
