#pragma once
// The thread that brings the program to the front once after the first show (TTHBringToFront):
// every 200 ms it looks whether the pipe bridge has registered on the local pipe, gives up after
// 10 s of the program's clock, and then, either way, calls BringAppToFront with FirstExecution
// true through its handle to the window. The looks are timers of its own executor on the
// program's clock.

#include "mainform/main_form_lifetime.h"
#include "mainform/pipe_services_role.h"
#include "platform/clock.h"
#include "platform/sequenced_executor.h"

#include <atomic>
#include <chrono>
#include <functional>

class TTHBringToFront {
public:
    static constexpr std::chrono::milliseconds kPoll{200};
    static constexpr std::chrono::milliseconds kGiveUp{10000};
    // Whether the bridge runs and has registered; empty: the process's pipe server knows a
    // TCT_CLIPIPE client and GV_PipeBridgeStarted is set.
    using BridgeRegistered = std::function<bool()>;

    // Starts at once.
    explicit TTHBringToFront(MainFormHandle<IPipeServicesRole> MainF, BridgeRegistered Registered = {});
    // Stops and waits for a look under way.
    ~TTHBringToFront();
    TTHBringToFront(const TTHBringToFront&) = delete;
    TTHBringToFront& operator=(const TTHBringToFront&) = delete;

    void Stop() { FStop = true; }
    bool Finished() const { return FFinished; }

private:
    void Look();
    bool Registered() const;

    MainFormHandle<IPipeServicesRole> FMainF;
    BridgeRegistered FRegistered;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    // Counted from the creation.
    std::chrono::steady_clock::time_point FDeadline;
    SequencedExecutor FLooks{QStringLiteral("TTHBringToFront")};  // last: its jobs read the members above
};
