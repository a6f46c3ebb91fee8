#pragma once
// The main window's request for fresh online states of its history's hosts, shared with the poll
// that answers it. Asks are counted: an ask made while an answer is on its way to the window is
// not met by that answer, so a later pass fetches again (a bare flag, cleared when the window
// showed an answer, lost such an ask and no pass ever came). Any thread.

#include <atomic>
#include <cstdint>

class HistoryRefreshRequest {
public:
    void ask() { FAsks.fetch_add(1); }
    // Asked, and not yet met by an answer the window has shown.
    bool asked() const { return FAsks.load() > FShown.load(); }
    // A pass is about to fetch: the asks its answer will meet.
    uint64_t asksSoFar() const { return FAsks.load(); }
    // A pass fetched an answer to the asks it counted when it began; the window shows it next.
    void fetched(uint64_t asks) { Raise(FFetched, asks); }
    // The window showed the last answer fetched.
    void shown() { Raise(FShown, FFetched.load()); }

private:
    static void Raise(std::atomic<uint64_t>& value, uint64_t to) {
        uint64_t now = value.load();
        while (now < to && !value.compare_exchange_weak(now, to)) {
        }
    }

    std::atomic<uint64_t> FAsks{0};
    std::atomic<uint64_t> FFetched{0};
    std::atomic<uint64_t> FShown{0};
};
