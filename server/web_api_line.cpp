#include "server/web_api_line.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "platform/clock.h"
#include "server/network_settings.h"
#include "server/web_api_bases.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <atomic>
#include <future>

namespace {

// Kept well inside the time a server leaves an idle connection open (the local service's 30 s):
// a warm-up younger than this still has its connections.
constexpr std::chrono::seconds kWarmAgain{15};

std::mutex programLineLock;
std::shared_ptr<WebApiLine> programLine;  // guarded by programLineLock

void EndProgramLine() {
    std::shared_ptr<WebApiLine> ending;
    {
        std::lock_guard lock(programLineLock);
        ending = std::move(programLine);
    }
    ending.reset();  // a call still running holds its own reference; the last one ends the line
}

// The answer of one call: given once, and a failure when the line ended before the reply did.
class PendingAnswer {
public:
    ~PendingAnswer() {
        if (!FGiven)
            FPromise.set_value(WebApiReply::failed(QStringLiteral("the web API's line ended before the answer")));
    }
    void Give(WebApiReply answer) {
        if (FGiven.exchange(true))
            return;
        FPromise.set_value(std::move(answer));
    }
    std::future<WebApiReply> Future() { return FPromise.get_future(); }

private:
    std::promise<WebApiReply> FPromise;
    // Given on the line's thread; the last holder, whose destructor reads it, may be the caller's.
    std::atomic<bool> FGiven{false};
};

WebApiReply ReadReply(QNetworkReply& reply, bool tooLarge, qint64 maxAnswerBytes) {
    WebApiReply answer;
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply.isOpen() ? reply.readAll() : QByteArray();
    answer.headers = reply.rawHeaderPairs();
    if (tooLarge) {
        answer.body.clear();
        answer.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxAnswerBytes);
    } else if (reply.error() != QNetworkReply::NoError) {
        answer.error = reply.errorString();
    }
    return answer;
}

}  // namespace

std::shared_ptr<WebApiLine> WebApiLine::Program() {
    if (!QCoreApplication::instance())
        return nullptr;
    std::lock_guard lock(programLineLock);
    if (!programLine) {
        programLine = std::make_shared<WebApiLine>();
        qAddPostRoutine(EndProgramLine);
    }
    return programLine;
}

WebApiLine::WebApiLine() {
    FThread.Launch([this](std::stop_token) { Serve(); });
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return FServing || FEnded; });
}

WebApiLine::~WebApiLine() {
    {
        std::lock_guard lock(FLock);
        if (FLoop)
            QMetaObject::invokeMethod(FLoop, &QEventLoop::quit, Qt::QueuedConnection);
        FServing = false;
    }
    FThread.StopAndWait();
}

void WebApiLine::Serve() {
    try {
        QNetworkAccessManager manager;
        QEventLoop loop;
        {
            std::lock_guard lock(FLock);
            FManager = &manager;
            FLoop = &loop;
            FServing = true;
        }
        FChanged.notify_all();
        loop.exec();
        std::lock_guard lock(FLock);
        FManager = nullptr;
        FLoop = nullptr;
        FServing = false;
    } catch (...) {
        LogCaughtException(QStringLiteral("[WebApiLine.Serve]"));
    }
    // The manager's replies went with it, and with them every call still waiting got its failure.
    {
        std::lock_guard lock(FLock);
        FEnded = true;
    }
    FChanged.notify_all();
}

template <class Work>
bool WebApiLine::Post(Work&& work) {
    std::lock_guard lock(FLock);
    if (!FServing || !FManager)
        return false;
    QMetaObject::invokeMethod(FManager, [manager = FManager, work = std::forward<Work>(work)] { work(*manager); },
                              Qt::QueuedConnection);
    return true;
}

WebApiReply WebApiLine::Send(const Call& call) {
    auto pending = std::make_shared<PendingAnswer>();
    std::future<WebApiReply> answer = pending->Future();
    const bool posted = Post([call, pending](QNetworkAccessManager& manager) {
        manager.setProxy(call.proxy);
        // Each call keeps its cookies itself: the manager's jar, shared by every call, holds none.
        QNetworkRequest request = call.request;
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        // HTTP/1.1 like the connections Warm() opens (a connection made for one is never used
        // for the other), and what the service speaks.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply* reply = manager.sendCustomRequest(request, call.verb, call.body);
        auto tooLarge = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge, limit = call.maxAnswerBytes] {
            if (reply->bytesAvailable() <= limit || *tooLarge)
                return;
            *tooLarge = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, pending, limit = call.maxAnswerBytes] {
            pending->Give(ReadReply(*reply, *tooLarge, limit));
            reply->deleteLater();
        });
    });
    pending.reset();  // the line's job holds it now, or nobody does and the answer is a failure
    if (!posted)
        return WebApiReply::failed(QStringLiteral("the web API's line has ended"));
    return answer.get();
}

void WebApiLine::Warm(const QUrl& base, const QSslConfiguration& tls, const QNetworkProxy& proxy, int connections) {
    if (base.scheme() != QLatin1String("https") || base.host().isEmpty())
        return;
    QSslConfiguration http1 = tls;
    http1.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    Post([host = base.host(), port = quint16(base.port(443)), tls = http1, proxy, connections](QNetworkAccessManager& manager) {
        manager.setProxy(proxy);
        for (int i = 0; i < connections; ++i)
            manager.connectToHostEncrypted(host, port, tls);
    });
}

void WarmWebApiConnections() {
    static std::mutex lock;
    static std::optional<IClock::TimePoint> lastWarm;
    {
        std::lock_guard guard(lock);
        const IClock::TimePoint now = Clock::now();
        if (lastWarm && now - *lastWarm < kWarmAgain)
            return;
        lastWarm = now;
    }
    const QString base = WebApiBase();
    if (base.isEmpty())
        return;
    const std::shared_ptr<WebApiLine> line = WebApiLine::Program();
    if (!line)
        return;
    const NetworkSettings settings = SharedNetworkSettings::forProgram();
    line->Warm(QUrl(base), settings.tls, settings.proxy, 2);
}
