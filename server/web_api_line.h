#pragma once
// The program's one network access manager for the web API, on a thread of its own: a call finds
// the TLS connection an earlier call left open (the service keeps it alive) instead of opening a
// new one, whose handshake cost more than the call itself, and Warm() opens connections before
// the calls that someone waits for (the where-is-host call and the relay servers at CONNECT).
//
// Only the connections are shared: no cookie of an answer is kept for a later call.
//
// Threads: Send() and Warm() from any thread but the line's own; Send() blocks its caller until
// the answer, which is why a caller is a worker and never the window's thread. The manager, its
// replies and every signal of theirs stay on the line's thread. The program's line ends with its
// application object (a post routine), and is made again should a later one use it.

#include "platform/task_group.h"
#include "server/web_api_exchange.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>
#include <condition_variable>
#include <memory>
#include <mutex>

class QEventLoop;
class QNetworkAccessManager;

class WebApiLine {
public:
    struct Call {
        QByteArray verb;
        QNetworkRequest request;
        QByteArray body;
        QNetworkProxy proxy{QNetworkProxy::NoProxy};
        qint64 maxAnswerBytes = WebApiExchange::kMaxAnswerBytes;
    };

    // The program's line, made at its first use. Null without an application object: Qt's network
    // classes need one.
    static std::shared_ptr<WebApiLine> Program();

    // Starts the line's thread and waits until it serves.
    WebApiLine();
    // No call starts after this; calls still waiting get a failure. Waits for the thread.
    ~WebApiLine();
    WebApiLine(const WebApiLine&) = delete;
    WebApiLine& operator=(const WebApiLine&) = delete;

    WebApiReply Send(const Call& call);
    // Opens `connections` TLS connections to the address of `base` (its scheme, host and port)
    // that later calls then use; connections already open and idle count among them. Returns at
    // once.
    void Warm(const QUrl& base, const QSslConfiguration& tls, const QNetworkProxy& proxy, int connections);

private:
    void Serve();
    // Runs `work` on the line's thread with its manager; false when the line no longer serves.
    template <class Work>
    bool Post(Work&& work);

    std::mutex FLock;  // guards FManager, FLoop, FServing and FEnded
    std::condition_variable FChanged;
    QNetworkAccessManager* FManager = nullptr;
    QEventLoop* FLoop = nullptr;
    bool FServing = false;
    bool FEnded = false;
    TaskGroup FThread;  // last: the thread ends before the rest goes
};

// Opens the program's web API connections ahead of the calls of a connection to a host (the
// first keystroke of a host's ID): two, for the where-is-host call and the relay servers that
// go out together at CONNECT. At most once in a while, so that every keystroke costs nothing.
// Any thread; does nothing without a configured API base.
void WarmWebApiConnections();
