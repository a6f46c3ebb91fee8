#pragma once
// One worker thread per peer for the requests this side keeps repeating until the peer answers
// (the receiver's chunk requests): however many requests are pending, a peer costs one thread,
// and a peer that stops answering holds up only its own requests. Each request is a step function
// the worker calls once per pass (a new request at once); a peer's thread ends when it has nothing
// left, and the next request starts it again. The pass time is real time: the steps themselves
// read the replaceable clock for their deadlines.

#include "platform/task_group.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

class PeerRequestWorkers {
public:
    // One pass over a request; true when the request is finished and is to be dropped.
    using Step = std::function<bool(const std::stop_token&)>;

    explicit PeerRequestWorkers(std::chrono::milliseconds pass) : FPass(pass) {}
    PeerRequestWorkers(const PeerRequestWorkers&) = delete;
    PeerRequestWorkers& operator=(const PeerRequestWorkers&) = delete;
    ~PeerRequestWorkers() { StopAndWait(); }

    // Queues a request for idPeer, starting that peer's thread when it is not running. After
    // StopAndWait nothing is queued. Any thread, a step of this object's included.
    void Add(const QString& idPeer, Step request);
    // Asks every thread to stop (its stop token, which the steps see) and waits for them; pending
    // requests are dropped. Not from a step.
    void StopAndWait();
    // Threads running now. Any thread.
    int Threads() const;

private:
    struct Worker {
        std::vector<Step> requests;  // waiting for the next pass
        bool running = false;  // its task has not yet seen an empty queue
        std::condition_variable_any wake;  // a request was added (waits with FLock)
    };
    void Run(Worker& worker, const std::stop_token& stop);

    const std::chrono::milliseconds FPass;
    mutable std::mutex FLock;  // guards FWorkers (each worker's requests and running flag) and FClosed
    QHash<QString, std::shared_ptr<Worker>> FWorkers;
    bool FClosed = false;
    // The peers' threads: one ended is forgotten by the next start, so that none waits for a
    // join (the program ends through _exit, which joins nothing).
    TaskGroup FThreads;
};
