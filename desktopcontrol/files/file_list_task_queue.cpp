#include "desktopcontrol/files/file_list_task_queue.h"

int FileListTaskQueue::Submit(const QString& idPeer, Task Task) {
    {
        std::lock_guard lock(FState->Lock);
        PeerLists& lists = FState->Peers[idPeer];
        if (lists.handling + int(lists.waiting.size()) >= kRunningPerPeer + kWaitingPerPeer)
            return ++lists.refused;
        lists.refused = 0;
        lists.waiting.push_back(std::move(Task));
        if (lists.running >= kRunningPerPeer)
            return 0;
        ++lists.running;
    }
    FGroup.Launch([state = FState, idPeer](std::stop_token stop) { Drain(state, idPeer, stop); });
    return 0;
}

int FileListTaskQueue::Pending(const QString& idPeer) const {
    std::lock_guard lock(FState->Lock);
    const auto found = FState->Peers.constFind(idPeer);
    return found == FState->Peers.constEnd() ? 0 : found->handling + int(found->waiting.size());
}

void FileListTaskQueue::Drain(const std::shared_ptr<State>& state, const QString& idPeer, const std::stop_token& stop) {
    for (bool handled = false;; handled = true) {
        Task next;
        {
            std::lock_guard lock(state->Lock);
            PeerLists& lists = state->Peers[idPeer];
            if (handled)
                --lists.handling;
            if (stop.stop_requested())
                lists.waiting.clear();  // the owner ends: what waits is dropped
            if (lists.waiting.empty()) {
                if (--lists.running == 0)
                    state->Peers.remove(idPeer);
                return;
            }
            next = std::move(lists.waiting.front());
            lists.waiting.pop_front();
            ++lists.handling;
        }
        next(stop);
    }
}
