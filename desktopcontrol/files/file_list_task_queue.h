#pragma once
// The file lists a peer sent, waiting for their tasks: each peer's lists are handled by at most
// kRunningPerPeer tasks at a time, each taking the next waiting list when it is done, and at most
// kRunningPerPeer + kWaitingPerPeer lists of a peer are waiting or being handled. What a peer sends beyond that is refused, so that a peer
// flooding lists costs a few threads and a bounded queue, not a thread a packet. Lists of
// different peers never wait for each other.
//
// The tasks run on the owner's task group; the queue's state is shared with them, so that a task
// in which the owner ends (its last reference dropped there) touches nothing of the owner after.

#include "platform/task_group.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class FileListTaskQueue {
public:
    static constexpr int kRunningPerPeer = 4;
    static constexpr int kWaitingPerPeer = 64;
    using Task = std::function<void(std::stop_token)>;

    explicit FileListTaskQueue(TaskGroup& Group) : FGroup(Group), FState(std::make_shared<State>()) {}

    // Queues Task for idPeer and, when fewer than kRunningPerPeer run for that peer, starts one.
    // 0 when Task was taken; else the number of lists of idPeer refused since one was last taken
    // (1 for the first refusal of a burst). Any thread.
    int Submit(const QString& idPeer, Task Task);
    // Lists of idPeer waiting or being handled now. Any thread.
    int Pending(const QString& idPeer) const;

private:
    struct PeerLists {
        int running = 0;   // tasks draining this peer's lists
        int handling = 0;  // lists taken by those tasks and not done yet
        int refused = 0;
        std::deque<Task> waiting;
    };
    struct State {
        mutable std::mutex Lock;  // guards Peers
        QHash<QString, PeerLists> Peers;
    };
    // One task's life: the waiting lists of idPeer, one after the other, until none is left or
    // the group stops.
    static void Drain(const std::shared_ptr<State>& state, const QString& idPeer, const std::stop_token& stop);

    TaskGroup& FGroup;
    std::shared_ptr<State> FState;
};
