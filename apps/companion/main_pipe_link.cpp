#include "apps/companion/main_pipe_link.h"

#include "foundation/program_log.h"
#include "platform/pipe_client.h"

#include <QTimer>

using namespace std::chrono_literals;

namespace {

// How soon a line the pipe could not take goes again, and how long a companion waits for a main
// program still setting its pipe up.
constexpr auto kRetryAfter = 20ms;
constexpr auto kOpenWait = 10s;

}  // namespace

MainPipeLink::MainPipeLink(QString logName, MainPipeLinkEvents events, std::size_t maxLineBytes)
    : FLogName(std::move(logName)), FEvents(std::move(events)), FRetry(new QTimer(this)) {
    FRetry->setSingleShot(true);
    FRetry->setInterval(kRetryAfter);
    QObject::connect(FRetry, &QTimer::timeout, this, [this] { flush(); });
    // The reader thread posts to this object: what is still queued when it goes is dropped with it.
    FClient = std::make_unique<PipeClient>(PipeClientOptions{
        .delivery = PipeDelivery::ReaderThread,
        .events = {.dataIn =
                       [this](const QString& text, bool eol) {
                           FPartial += text;
                           if (!eol)
                               return;
                           QString line;
                           line.swap(FPartial);
                           arrived(std::move(line));
                       },
                   .disconnected = [this] { arrived(std::nullopt); }},
        .log = [](const QString& text) { GF_WriteLog(text, false); },
        .maxLineBytes = maxLineBytes});
}

// The client goes first: its reader thread has ended before this object's posted calls are dropped.
MainPipeLink::~MainPipeLink() { FClient.reset(); }

bool MainPipeLink::connect(qint64 mainPid, std::chrono::milliseconds wait) {
    const QString pipeName = QStringLiteral("clientremotepipeipworks%1").arg(mainPid);
    if (!FClient->connectOnceServed(pipeName, wait)) {
        GF_WriteLog(QStringLiteral("[MainPipeLink.connect] cannot connect to ") + pipeName + QStringLiteral(": ") +
                        FClient->errorText(),
                    true);
        return false;
    }
    return true;
}

bool MainPipeLink::open(qint64 mainPid, const QStringList& firstLines) {
    if (!connect(mainPid, kOpenWait))
        return false;
    for (const QString& line : firstLines)
        send(line);
    return true;
}

void MainPipeLink::send(const QString& line) {
    if (FClosed)
        return;
    FOutbound.push_back(line);
    if (FOutbound.size() == 1)
        flush();
}

void MainPipeLink::flush() {
    while (!FOutbound.empty() && !FClosed) {
        const PipeSendResult result = FClient->sendLine(FOutbound.front());
        if (result.status == PipeSendStatus::WouldBlock) {
            FRetry->start();
            return;
        }
        if (!result.ok())
            GF_WriteLog(QStringLiteral("[MainPipeLink.flush] send failed: ") + result.errorText, true);
        FOutbound.pop_front();
    }
}

void MainPipeLink::arrived(std::optional<QString> line) {
    bool wake = false;
    {
        std::lock_guard lock(FArrivedLock);
        wake = FArrived.empty() && !FArrivedLost;  // otherwise a wake-up is on its way
        if (line)
            FArrived.push_back(std::move(*line));
        else
            FArrivedLost = true;
    }
    if (wake)
        QMetaObject::invokeMethod(this, "deliverArrived", Qt::QueuedConnection);
}

void MainPipeLink::deliverArrived() {
    std::optional<QString> line;
    bool more = false;
    {
        std::lock_guard lock(FArrivedLock);
        if (FArrived.empty() && !FArrivedLost)
            return;
        if (!FArrived.empty()) {
            line = std::move(FArrived.front());
            FArrived.pop_front();
        }
        more = line && (!FArrived.empty() || FArrivedLost);
    }
    // The next one is asked for before this one is handled: handling it may end this object, and
    // a wake-up posted to it is then dropped with it.
    if (more)
        QMetaObject::invokeMethod(this, "deliverArrived", Qt::QueuedConnection);
    if (line)
        received(*line);
    else
        lost();
}

void MainPipeLink::received(const QString& line) {
    if (!FClosed && FEvents.line)
        FEvents.line(line);
}

void MainPipeLink::ignored(const QString& line) { GF_WriteLog(FLogName + QStringLiteral(" ignored: ") + line.left(200), false); }

void MainPipeLink::lost() {
    if (FClosed)
        return;
    FClosed = true;
    FOutbound.clear();
    GF_WriteLog(FLogName + QStringLiteral(" the main program's pipe closed"), false);
    if (FEvents.closed)
        FEvents.closed();
}
