#pragma once
// TTHLoadAddressBook and TTHLoadComputersInGroup: a thread that polls its request flag every
// 100 ms and, when it is set, runs its load on the main thread and waits for it. The load clears
// the flag, so one request gives one load. A newer start replaces the thread: the replaced one is
// told to stop and ends by itself once a load it waits for is over (a load may start the next one
// from inside, so the main thread never waits for a replaced thread there).
//
// Threads: made, requested and stopped on the main thread; the poll on its own thread.

#include "platform/task_group.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

class AddressBookLoaderThread {
public:
    static constexpr std::chrono::milliseconds kPollPeriod{100};

    // `RunOnMainAndWait(work, keepWaiting)` runs `work` on the main thread and returns when it
    // ran or when keepWaiting turned false first.
    using RunOnMain = std::function<void(const std::function<void()>&, const std::function<bool()>&)>;

    AddressBookLoaderThread(RunOnMain RunOnMainAndWait, std::function<void()> Load);
    // Tells the thread to stop and waits for it; never on the main thread while it waits for a load.
    ~AddressBookLoaderThread();
    AddressBookLoaderThread(const AddressBookLoaderThread&) = delete;
    AddressBookLoaderThread& operator=(const AddressBookLoaderThread&) = delete;

    // The request flag (_updateLoadAddressBook / _updateLoadComputersInGroup). Any thread.
    void Request();
    void ClearRequest() { FRequested = false; }
    bool Requested() const { return FRequested.load(); }
    void Stop();
    // The thread has left its loop: joining it returns at once.
    bool Ended() const { return FEnded.load(); }

private:
    void Execute(const std::stop_token& Stop);

    const RunOnMain FRunOnMain;
    const std::function<void()> FLoad;
    std::atomic<bool> FRequested{false};
    std::atomic<bool> FEnded{false};
    std::mutex FLock;  // guards nothing but the wait below
    std::condition_variable_any FWake;
    // Stop asks without waiting (a replaced loader may be waiting for the main thread that stops it).
    std::stop_source FStop;
    // Last: waited for before the members above go. An ended loader kept by its owner holds no
    // thread to join, so none is left unjoined when the program ends through _exit.
    TaskGroup FThread;
};
