#pragma once
// TTHUpdateInfo: the refresh sequence run at every show of the main window, on a thread of its
// own in 250 ms steps: the state label's refresh flag set, the account labels redrawn when a
// refresh was deferred while the window was hidden, then the information the window shows.
// It reaches the window only through its handle; when the window has gone it just ends.

#include "mainform/main_form_lifetime.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class IStatusRole;

class TTHUpdateInfo {
public:
    static constexpr std::chrono::milliseconds kStep{250};

    // Starts at once unless CreateSuspended; Start() then starts it. `Ended`, when given, is
    // called on the sequence's thread as its last step, so that the owner can join it.
    TTHUpdateInfo(MainFormHandle<IStatusRole> Window, bool CreateSuspended, std::function<void()> Ended = {});
    // Stops the sequence between steps and waits for it.
    ~TTHUpdateInfo();
    TTHUpdateInfo(const TTHUpdateInfo&) = delete;
    TTHUpdateInfo& operator=(const TTHUpdateInfo&) = delete;

    void Start();
    // The sequence has run to its end (or stopped).
    bool Finished() const { return FFinished.load(); }

private:
    void Execute(std::stop_token Stop);

    MainFormHandle<IStatusRole> FWindow;
    std::function<void()> FEnded;
    std::atomic<bool> FFinished{false};
    // The refresh's own thread, one per showing of the window: its steps are paced apart so that
    // the window draws between them, and it ends by itself.
    std::jthread FThread;
};
