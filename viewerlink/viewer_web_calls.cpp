#include "viewerlink/viewer_web_calls.h"

#include "foundation/program_log.h"
#include "server/rest_thread.h"

#include <exception>
#include <thread>

IceServerMap RequestIceServersHoldingTheThread() {
    // Its wait runs a local event loop, which then belongs to the helper thread: nothing queued
    // for the caller's thread runs meanwhile.
    IceServerMap servers;
    std::thread([&servers] { servers = RequestIceServersToServer(); }).join();
    return servers;
}

void DoCloseConnectionStats(const QString& IdStats) {
    try {
        TRestThread worker(oEndStat);
        worker.SetIdStats(IdStats);
        worker.Start();
        worker.WaitWithoutBlockingApp();
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoCloseConnectionStats] EX ") + QString::fromUtf8(e.what()), true);
    }
}
