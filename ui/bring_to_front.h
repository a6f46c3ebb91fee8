#pragma once
// The thread that brings the program to the front once after the first show (TTHBringToFront):
// every 200 ms it looks whether the pipe bridge has registered on the local pipe, gives up after
// 10 s of the program's clock, and then, either way, calls BringAppToFront with FirstExecution
// true through its handle to the window.

#include "mainform/main_form_lifetime.h"
#include "mainform/pipe_services_role.h"
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class TTHBringToFront {
public:
    static constexpr std::chrono::milliseconds kPoll{200};
    static constexpr std::chrono::milliseconds kGiveUp{10000};
    // Whether the bridge runs and has registered; empty: the process's pipe server knows a
    // TCT_CLIPIPE client and GV_PipeBridgeStarted is set.
    using BridgeRegistered = std::function<bool()>;

    // Starts at once.
    explicit TTHBringToFront(MainFormHandle<IPipeServicesRole> MainF, BridgeRegistered Registered = {});
    // Stops and waits for the thread.
    ~TTHBringToFront();
    TTHBringToFront(const TTHBringToFront&) = delete;
    TTHBringToFront& operator=(const TTHBringToFront&) = delete;

    void Stop() { FStop = true; }
    bool Finished() const { return FFinished; }

private:
    void Execute();
    bool Registered() const;

    MainFormHandle<IPipeServicesRole> FMainF;
    BridgeRegistered FRegistered;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    // Counted from the creation.
    std::chrono::steady_clock::time_point FDeadline;
    std::thread FThread;
};
