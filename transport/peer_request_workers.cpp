#include "transport/peer_request_workers.h"


void PeerRequestWorkers::Add(const QString& idPeer, Step request) {
    std::vector<std::jthread> finished;
    {
        std::lock_guard lock(FLock);
        if (FClosed)
            return;
        // Threads of peers with nothing left are collected here, so that peers come and go
        // without their threads piling up.
        for (auto it = FWorkers.begin(); it != FWorkers.end();) {
            if (!it.value()->running && it.key() != idPeer) {
                if (it.value()->thread.joinable())
                    finished.push_back(std::move(it.value()->thread));
                it = FWorkers.erase(it);
            } else {
                ++it;
            }
        }
        std::shared_ptr<Worker>& worker = FWorkers[idPeer];
        if (!worker)
            worker = std::make_shared<Worker>();
        worker->requests.push_back(std::move(request));
        worker->wake.notify_all();
        if (!worker->running) {
            worker->running = true;
            if (worker->thread.joinable())
                finished.push_back(std::move(worker->thread));
            worker->thread = std::jthread([this, worker](std::stop_token stop) { Run(*worker, stop); });
        }
    }
    // A finished thread has only its return left; never joined from itself (a step that adds).
    for (std::jthread& thread : finished) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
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
    QHash<QString, std::shared_ptr<Worker>> workers;
    {
        std::lock_guard lock(FLock);
        FClosed = true;
        workers.swap(FWorkers);
    }
    for (const auto& worker : workers)
        worker->thread.request_stop();
    for (const auto& worker : workers) {
        if (worker->thread.joinable() && worker->thread.get_id() != std::this_thread::get_id())
            worker->thread.join();
    }
}

int PeerRequestWorkers::Threads() const {
    std::lock_guard lock(FLock);
    int running = 0;
    for (const auto& worker : FWorkers)
        running += worker->running ? 1 : 0;
    return running;
}
