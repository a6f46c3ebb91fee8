#pragma once
// The main window's background threads as the window holds them (the thread table). Each thread
// of a later part is handed over into its slot when the window starts it; StopAllThreads tells
// them to stop in the table's stop order and waits for none: the threads reach the window only
// through weak handles, so a thread still finishing after the window has gone finds nothing.
//
// Threads: main thread.

#include "platform/task_group.h"

#include <array>
#include <memory>

// What the table needs of a thread: a stop request that does not wait.
class IWindowThread {
public:
    virtual ~IWindowThread() = default;
    virtual void Stop() = 0;
    virtual bool StopRequested() const = 0;
};

// A thread class of another part, held in the table: Stop() is the thread's own stop request.
// The thread object goes with the table (its destructor ends its thread); the program itself
// ends without waiting for that.
template <class Thread>
class HeldWindowThread final : public IWindowThread {
public:
    explicit HeldWindowThread(std::unique_ptr<Thread> Held) : FThread(std::move(Held)) {}
    void Stop() override {
        FStopRequested = true;
        FThread->Stop();
    }
    bool StopRequested() const override { return FStopRequested; }
    Thread& thread() { return *FThread; }

private:
    std::unique_ptr<Thread> FThread;
    bool FStopRequested = false;
};

// A thread of another part that has only a stop flag (SetStop/GetStop) and ends by itself once
// it is set. Its object is freed on the process's task group (ProcessTasks), so that neither the
// table nor the window ever waits for it to leave a call under way.
template <class Thread>
class StopFlagWindowThread final : public IWindowThread {
public:
    explicit StopFlagWindowThread(std::unique_ptr<Thread> Held) : FThread(std::move(Held)) {}
    ~StopFlagWindowThread() override {
        FThread->SetStop(true);
        ProcessTasks().Launch([thread = std::shared_ptr<Thread>(std::move(FThread))](std::stop_token) mutable {
            thread.reset();
        });
    }
    StopFlagWindowThread(const StopFlagWindowThread&) = delete;
    StopFlagWindowThread& operator=(const StopFlagWindowThread&) = delete;
    void Stop() override { FThread->SetStop(true); }
    // Told to stop, or ended by itself (the thread sets its flag as it leaves).
    bool StopRequested() const override { return FThread->GetStop(); }
    Thread& thread() { return *FThread; }

private:
    std::unique_ptr<Thread> FThread;
};

// The held threads, in the order StopAllThreads stops them.
enum class WindowThreadSlot {
    UpdateLabelConnectionState,
    UpdateHistoryHostsConnectionState,
    ControlIfPipeProgramIsActive,
    StartInboxViewerProgramAndSincronizeInvite,
    GetPromoNotifications,
    ShowPromoNotifications,
    ControlsAreConnected,
    ShowUpdateBellButtonBadge,
    Count
};

class WindowThreads {
public:
    // Keeps Thread in Slot, replacing (and stopping) one held there before.
    void hold(WindowThreadSlot Slot, std::shared_ptr<IWindowThread> Thread);
    std::shared_ptr<IWindowThread> held(WindowThreadSlot Slot) const { return FThreads[size_t(Slot)]; }
    // In the stop order, each held thread not told yet is told to stop.
    void StopAll();

private:
    std::array<std::shared_ptr<IWindowThread>, size_t(WindowThreadSlot::Count)> FThreads{};
};
