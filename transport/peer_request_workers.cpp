#include "transport/peer_request_workers.h"

void PeerRequestWorkers::Add(const QString& idPeer, Step request) {
    std::lock_guard lock(FLock);
    if (FClosed)
        return;
    // Peers with nothing left are forgotten here, so that peers come and go without piling up.
    for (auto it = FWorkers.begin(); it != FWorkers.end();) {
        if (!it.value()->running && it.key() != idPeer)
            it = FWorkers.erase(it);
        else
            ++it;
    }
    std::shared_ptr<Worker>& worker = FWorkers[idPeer];
    if (!worker)
        worker = std::make_shared<Worker>();
    worker->requests.push_back(std::move(request));
    worker->wake.notify_all();
    if (!worker->running) {
        worker->running = true;
        FThreads.Launch([this, worker](std::stop_token stop) { Run(*worker, stop); });
    }
}

void PeerRequestWorkers::Run(Worker& worker, const std::stop_token& stop) {
    std::vector<Step> pending;
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(FLock);
            // Requests added meanwhile go after the ones still pending, in the order they came.
            pending.insert(pending.end(), std::make_move_iterator(worker.requests.begin()),
                           std::make_move_iterator(worker.requests.end()));
            worker.requests.clear();
            if (pending.empty()) {
                worker.running = false;
                return;
            }
        }
        std::vector<Step> still;
        for (Step& request : pending) {
            if (stop.stop_requested())
                return;
            if (!request(stop))
                still.push_back(std::move(request));
        }
        pending = std::move(still);
        // The next pass after the pass time, or at once for a new request: a pull asks for each
        // chunk only when the one before arrived, so a new request must not wait for the pace.
        std::unique_lock lock(FLock);
        worker.wake.wait_for(lock, stop, FPass, [&worker] { return !worker.requests.empty(); });
    }
}

void PeerRequestWorkers::StopAndWait() {
    {
        std::lock_guard lock(FLock);
        FClosed = true;
    }
    FThreads.StopAndWait();
    std::lock_guard lock(FLock);
    FWorkers.clear();
}

int PeerRequestWorkers::Threads() const {
    std::lock_guard lock(FLock);
    int running = 0;
    for (const auto& worker : FWorkers)
        running += worker->running ? 1 : 0;
    return running;
}
