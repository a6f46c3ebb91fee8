#include "apps/desktopviewer/viewer_pipe_end.h"

#include "foundation/program_log.h"

#include <chrono>

namespace {

// How long a line waits for the main program to read a full pipe before it is given up.
constexpr std::chrono::milliseconds kFullPipeWait{2000};

}  // namespace

ViewerPipeEnd::ViewerPipeEnd(Events events) : FEvents(std::move(events)) {}

ViewerPipeEnd::~ViewerPipeEnd() {
    if (FServer)
        FServer->stop();
}

bool ViewerPipeEnd::listen(qint64 ownPid) {
    FServer = std::make_unique<PipeServer>(PipeServerOptions{
        .pipeName = QStringLiteral("desktopviewerpipe%1").arg(ownPid),
        .events = {.connected = [this](int id) { FLink = id; },
                   .dataIn = [this](int id, const QString& text, bool eol) { pieceIn(id, text, eol); },
                   .disconnected = [this](int id) { connectionGone(id); }},
        .log = [](const QString& text) { GF_WriteLog(text, false); }});
    return FServer->listen();
}

QString ViewerPipeEnd::errorText() const { return FServer ? FServer->errorText() : QString(); }
QString ViewerPipeEnd::pipeName() const { return FServer ? FServer->pipeName() : QString(); }

bool ViewerPipeEnd::Send(const QString& line) {
    const int link = FLink.load();
    if (!FServer || link < 0)
        return false;
    // A full pipe is waited out for a while: the main program reads on its own thread, and its
    // read makes the room that wakes the wait.
    const auto deadline = std::chrono::steady_clock::now() + kFullPipeWait;
    PipeSendResult result = FServer->SendLine(link, line);
    while (result.status == PipeSendStatus::WouldBlock) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0) || !FServer->waitForRoom(link, left))
            break;
        result = FServer->SendLine(link, line);
    }
    if (result.status != PipeSendStatus::Sent)
        GF_WriteLog(QStringLiteral("[ViewerPipeEnd.Send] not sent: ") + result.errorText, false);
    return result.status == PipeSendStatus::Sent;
}

void ViewerPipeEnd::pieceIn(int connectionId, const QString& text, bool eol) {
    QString& partial = FPartial[connectionId];
    partial += text;
    if (!eol)
        return;
    {
        std::lock_guard lock(FInboxLock);
        FInbox.push_back(std::exchange(partial, QString()));
    }
    wakeMainThread();
}

void ViewerPipeEnd::connectionGone(int connectionId) {
    FPartial.erase(connectionId);
    if (connectionId != FLink.load())
        return;
    {
        std::lock_guard lock(FInboxLock);
        FLinkGone = true;
    }
    wakeMainThread();
}

void ViewerPipeEnd::wakeMainThread() {
    FMainThread.Post([this] { deliver(); });
}

void ViewerPipeEnd::deliver() {
    for (;;) {
        QString line;
        bool gone = false;
        bool taken = false;
        {
            std::lock_guard lock(FInboxLock);
            gone = FLinkGone && FInbox.empty();
            if (!FInbox.empty()) {
                line = std::move(FInbox.front());
                FInbox.pop_front();
                taken = true;
            }
        }
        if (gone) {
            // Told once, after every line the link sent before it went.
            if (!FGoneTold && FEvents.mainProgramGone) {
                FGoneTold = true;
                FEvents.mainProgramGone();
            }
            return;
        }
        if (!taken)
            return;
        if (FEvents.lineIn)
            FEvents.lineIn(line);
    }
}
