#include "apps/companion/companion_runner.h"

#include "apps/companion/pipe_bridge_answers.h"
#include "foundation/pipe_json.h"

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::atomic<bool> stopRequested{false};

// How long the printer program waits for each RECIVED (ZR_COMPANION_RECEIPT_WAIT_MS changes it),
// and how long a companion retries its connection to a main program still setting up its pipe.
constexpr auto kReceiptWait = 10s;
constexpr auto kConnectWait = 10s;
constexpr auto kSplitPause = 200ms;

QString oneKeyMessage(const QString& verb, std::string_view key, const QString& value) {
    PipeJson::Object message = PipeJson::command(verb);
    PipeJson::setText(message, key, value);
    return PipeJson::write(message);
}

}  // namespace

CompanionRunner::CompanionRunner(CompanionCommandLine commandLine, CompanionScript script, CompanionRecords& records,
                                 QProcessEnvironment environment)
    : FLine(std::move(commandLine)),
      FScript(std::move(script)),
      FRecords(records),
      FEnvironment(std::move(environment)),
      FRole(FLine.role.value_or(CompanionRole::FileViewer)),
      FThumbnails(::getpid()) {}

CompanionRunner::~CompanionRunner() {
    if (FServer)
        FServer->stop();
}

void CompanionRunner::requestStop() { stopRequested = true; }

int CompanionRunner::run() {
    FStarted = Clock::now();
    for (const QString& line : FScript.unreadable)
        FRecords.log(QStringLiteral("[script] unreadable line: ") + line);
    if (const int failure = FRole == CompanionRole::DesktopViewer ? startViewerEnd() : startOnMainPipe(); failure != 0)
        return failure;
    if (FRole == CompanionRole::Printer)
        return runPrinter();

    while (!FExit && !stopRequested) {
        pump(20ms);
        if (FMainPipeClosed || mainProgramGone()) {
            FRecords.log(QStringLiteral("[companion] the main program went; ending"));
            break;
        }
    }
    FRecords.log(QStringLiteral("[companion] end"));
    return 0;
}

// The viewer end's script starts when the main program's link connects (drainServerEvents).
int CompanionRunner::startViewerEnd() {
    if (FScript.neverListen) {
        FRecords.log(QStringLiteral("[companion] never listening"));
        return 0;
    }
    const auto listenAt = FStarted + std::chrono::milliseconds(FScript.delayListenMs);
    // The script's delay before listening: paces the script, waits for nothing.
    while (Clock::now() < listenAt && !stopRequested)
        std::this_thread::sleep_for(20ms);
    return startServer(QStringLiteral("desktopviewerpipe%1").arg(::getpid())) ? 0 : 5;
}

int CompanionRunner::startOnMainPipe() {
    if (!connectMainPipe())
        return 3;
    if (FRole == CompanionRole::PipeBridge) {
        FBridgePid = std::make_unique<BridgePidSection>(uint32_t(::getuid()), uint32_t(::getpid()));
        if (!FBridgePid->published())
            FRecords.log(QStringLiteral("[companion] cannot publish the process id"));
        if (!startServer(QStringLiteral("ZRFGPBpipeipworks%1").arg(::getpid())))
            return 5;
    }
    registerRole();
    if (FRole != CompanionRole::Printer)
        startScript();
    return 0;
}

bool CompanionRunner::connectMainPipe() {
    // The line end is written here, so that a line can also go out in two pieces.
    FClient = std::make_unique<PipeClient>(PipeClientOptions{
        .lineEnd = QString(),
        .delivery = PipeDelivery::CallingThread,
        .events = {.dataIn = [this](const QString& text, bool eol) { collect(kMainPipe, text, eol); },
                   .disconnected = [this] { FMainPipeClosed = true; }},
        .log = [this](const QString& text) { FRecords.log(text); }});
    const QString pipeName = QStringLiteral("clientremotepipeipworks%1").arg(FLine.mainPid);
    if (!FClient->connectOnceServed(pipeName, kConnectWait, [this] { return bool(stopRequested); })) {
        FRecords.log(QStringLiteral("[companion] cannot connect to ") + pipeName + QStringLiteral(": ") + FClient->errorText());
        return false;
    }
    FRecords.log(QStringLiteral("[companion] connected to ") + pipeName);
    return true;
}

void CompanionRunner::registerRole() {
    if (!FScript.noWhoiam)
        send(kMainPipe, oneKeyMessage(QStringLiteral("WHOIAM"), "clienttype", CompanionRoles::word(FRole)));
    if (FRole == CompanionRole::Inbox)
        send(kMainPipe, PipeJson::write(PipeJson::command(QStringLiteral("GIVEMEINVITE"))));
    if (FRole == CompanionRole::PrintPreview)
        send(kMainPipe, PipeJson::write(PipeJson::command(QStringLiteral("WHTOPRINT"))));
}

bool CompanionRunner::startServer(const QString& pipeName) {
    // The line ends are written here too, so that an answer can go out in two pieces.
    FServer = std::make_unique<PipeServer>(PipeServerOptions{
        .pipeName = pipeName,
        .events = {.connected = [this](int id) { queueServerEvent({id, QString(), false, false}); },
                   .dataIn = [this](int id, const QString& text, bool eol) { queueServerEvent({id, text, eol, false}); },
                   .disconnected = [this](int id) { queueServerEvent({id, QString(), false, true}); }},
        .log = [this](const QString& text) { FRecords.log(text); },
        .lineEnd = QString()});
    if (!FServer->listen()) {
        FRecords.log(QStringLiteral("[companion] cannot serve ") + pipeName + QStringLiteral(": ") + FServer->errorText());
        return false;
    }
    FRecords.log(QStringLiteral("[companion] serving ") + pipeName);
    return true;
}

void CompanionRunner::startScript() {
    FScriptStarted = true;
    for (const ScriptAction& action : FScript.atStart)
        runAction(action, FRole == CompanionRole::DesktopViewer ? kEveryLink : kMainPipe);
    for (const CompanionScript::After& after : FScript.after)
        FTimers.push_back({Clock::now() + std::chrono::milliseconds(after.milliseconds), after.action});
}

int CompanionRunner::runPrinter() {
    PipeJson::Object print = PipeJson::command(QStringLiteral("PRINT"));
    PipeJson::setText(print, "PATH", FLine.printFile);
    const QStringList steps{PipeJson::write(PipeJson::command(QStringLiteral("SPOOLERSTART"))), PipeJson::write(print),
                            PipeJson::write(PipeJson::command(QStringLiteral("SPOOLEREND")))};
    for (const QString& step : steps) {
        const int before = FReceipts;
        send(kMainPipe, step);
        if (!waitForReceipt(before)) {
            FRecords.log(QStringLiteral("[printer] no RECIVED after ") + step);
            return 4;
        }
    }
    FRecords.log(QStringLiteral("[printer] done"));
    return 0;
}

bool CompanionRunner::waitForReceipt(int receiptsBefore) {
    bool given = false;
    const int givenMs = FEnvironment.value(QStringLiteral("ZR_COMPANION_RECEIPT_WAIT_MS")).toInt(&given);
    const auto deadline = Clock::now() + (given ? std::chrono::milliseconds(givenMs) : kReceiptWait);
    while (FReceipts == receiptsBefore && !FMainPipeClosed && !stopRequested && Clock::now() < deadline)
        pump(20ms);
    return FReceipts > receiptsBefore;
}

void CompanionRunner::pump(std::chrono::milliseconds wait) {
    if (FClient && FClient->isConnected() && !(FScript.neverRead && FScriptStarted))
        FClient->doEvents(wait);
    else
        waitForServerEvents(wait);
    drainServerEvents();
    runDueTimers();
}

// The server's I/O thread queues its events here and wakes the loop.
void CompanionRunner::queueServerEvent(ServerEvent event) {
    {
        std::lock_guard lock(FEventsLock);
        FServerEvents.push_back(std::move(event));
    }
    FServerEventsCame.notify_one();
}

// No pipe to read: the loop waits for an event of its own pipe's connections, or for the first of
// its timers, at most `wait` (a stop asked from a signal handler is seen at that pace).
void CompanionRunner::waitForServerEvents(std::chrono::milliseconds wait) {
    auto until = Clock::now() + wait;
    for (const Timer& timer : FTimers)
        until = std::min(until, timer.due);
    std::unique_lock lock(FEventsLock);
    FServerEventsCame.wait_until(lock, until, [this] { return !FServerEvents.empty(); });
}

void CompanionRunner::drainServerEvents() {
    std::deque<ServerEvent> events;
    {
        std::lock_guard lock(FEventsLock);
        events.swap(FServerEvents);
    }
    for (const ServerEvent& event : events) {
        if (event.gone) {
            FPartial.remove(event.connectionId);
            FRecords.log(QStringLiteral("[companion] connection %1 went").arg(event.connectionId));
            continue;
        }
        if (FRole == CompanionRole::DesktopViewer && !FScriptStarted)
            startScript();
        collect(event.connectionId, event.text, event.eol);
    }
}

void CompanionRunner::runDueTimers() {
    const auto now = Clock::now();
    std::vector<ScriptAction> due;
    for (auto it = FTimers.begin(); it != FTimers.end();) {
        if (it->due <= now) {
            due.push_back(it->action);
            it = FTimers.erase(it);
        } else {
            ++it;
        }
    }
    for (const ScriptAction& action : due)
        runAction(action, FRole == CompanionRole::DesktopViewer ? kEveryLink : kMainPipe);
}

void CompanionRunner::collect(int connectionId, const QString& text, bool eol) {
    QString& partial = FPartial[connectionId];
    partial += text;
    if (!eol)
        return;
    const QString line = partial;
    partial.clear();
    handleLine(connectionId, line);
}

void CompanionRunner::handleLine(int connectionId, const QString& line) {
    FRecords.recordLine(line);
    const PipeJsonReader message(line);
    if (!message.isObject()) {
        FRecords.log(QStringLiteral("[companion] not a JSON object, ignored: ") + line.left(200));
        return;
    }
    const QString verb = message.textOr("$.command");
    observe(verb, message);
    const std::vector<ScriptAction> actions = FScript.actionsFor(verb);
    if (actions.empty()) {
        answerAsRole(verb, message, connectionId);
        return;
    }
    for (const ScriptAction& action : actions)
        runAction(action, connectionId);
}

// What a line tells whatever the script does with it.
void CompanionRunner::observe(const QString& verb, const PipeJsonReader& message) {
    if (verb == QLatin1String("RECIVED"))
        ++FReceipts;
    if (verb == QLatin1String("HELLO")) {
        FThumbnailWidth = message.textOr("$.THUMBNAIL_WIDTH").toInt();
        FThumbnailHeight = message.textOr("$.THUMBNAIL_HEIGHT").toInt();
    }
}

void CompanionRunner::answerAsRole(const QString& verb, const PipeJsonReader& message, int connectionId) {
    if (FRole != CompanionRole::PipeBridge)
        return;
    if (verb == QLatin1String("COMMANDLINE") && connectionId != kMainPipe)
        send(connectionId, PipeBridgeAnswers::commandLine(FLine.joined()));
    else if (verb == QLatin1String("PROXYINFO"))
        send(connectionId, PipeBridgeAnswers::proxyInfo(FEnvironment));
    else if (verb == QLatin1String("REQMOTCB"))
        send(connectionId, PipeBridgeAnswers::dropTarget(message.textOr("$.peer"), FEnvironment));
    else if (verb == QLatin1String("REQCPIPE"))
        FExit = true;
    else if (verb == QLatin1String("OPENURL") && FEnvironment.value(QStringLiteral("ZR_COMPANION_OPEN_URLS")) == QLatin1String("1"))
        QProcess::startDetached(QStringLiteral("xdg-open"), {message.textOr("$.url")});
}

void CompanionRunner::runAction(const ScriptAction& action, int connectionId) {
    switch (action.kind) {
    case ScriptAction::Kind::Send:
        send(connectionId, action.text, action.split);
        break;
    case ScriptAction::Kind::Close:
        closePipe();
        break;
    case ScriptAction::Kind::Exit:
        FExit = true;
        break;
    case ScriptAction::Kind::Ignore:
        break;
    case ScriptAction::Kind::Thumbnail: {
        const qint64 bytes = action.arguments.size() > 2 ? action.arguments[2].toLongLong() : -1;
        const QString request =
            FThumbnails.publish(action.arguments[0], action.arguments[1], FThumbnailWidth, FThumbnailHeight, bytes);
        if (request.isEmpty())
            FRecords.log(QStringLiteral("[companion] cannot make the thumbnail section"));
        else
            send(connectionId, request);
        break;
    }
    }
}

void CompanionRunner::send(int connectionId, const QString& text, bool split) {
    if (connectionId == kEveryLink) {
        if (!FServer)
            return;
        for (auto it = FPartial.cbegin(); it != FPartial.cend(); ++it)
            logSend(it.key(), FServer->SendLine(it.key(), text + QStringLiteral("\r\n")));
        return;
    }
    const auto write = [this, connectionId](const QString& piece) {
        if (connectionId == kMainPipe)
            return FClient ? FClient->sendLine(piece) : PipeSendResult{PipeSendStatus::Failed, QStringLiteral("no pipe")};
        return FServer ? FServer->SendLine(connectionId, piece) : PipeSendResult{PipeSendStatus::Failed, QStringLiteral("no pipe")};
    };
    if (split && text.size() >= 2) {
        // Two writes with a pause between them, so the peer reads them apart: the pause is the
        // script's own and waits for nothing.
        logSend(connectionId, write(text.left(text.size() / 2)));
        std::this_thread::sleep_for(kSplitPause);
        logSend(connectionId, write(text.mid(text.size() / 2) + QStringLiteral("\r\n")));
        return;
    }
    logSend(connectionId, write(text + QStringLiteral("\r\n")));
}

void CompanionRunner::logSend(int connectionId, const PipeSendResult& result) {
    if (!result.ok())
        FRecords.log(QStringLiteral("[companion] send to %1 failed: ").arg(connectionId) + result.errorText);
}

void CompanionRunner::closePipe() {
    FRecords.log(QStringLiteral("[companion] closing the pipe"));
    if (FServer && FRole == CompanionRole::DesktopViewer)
        FServer->stop();
    else if (FClient)
        FClient->disconnect();
}

bool CompanionRunner::mainProgramGone() const {
    return FLine.mainPid > 0 && ::kill(pid_t(FLine.mainPid), 0) != 0 && errno == ESRCH;
}
