#include "ui/addressbook/address_book_loader_thread.h"

AddressBookLoaderThread::AddressBookLoaderThread(RunOnMain RunOnMainAndWait, std::function<void()> Load)
    : FRunOnMain(std::move(RunOnMainAndWait)), FLoad(std::move(Load)) {
    FThread.Launch([this](const std::stop_token&) { Execute(FStop.get_token()); });
}

AddressBookLoaderThread::~AddressBookLoaderThread() { Stop(); }

void AddressBookLoaderThread::Request() {
    FRequested = true;
    FWake.notify_all();
}

void AddressBookLoaderThread::Stop() {
    FStop.request_stop();
    FWake.notify_all();
}

// The wait is the poll's period; a request or a stop ends it early.
void AddressBookLoaderThread::Execute(const std::stop_token& Stop) {
    while (!Stop.stop_requested()) {
        if (FRequested.load())
            FRunOnMain(FLoad, [&Stop] { return !Stop.stop_requested(); });
        std::unique_lock lock(FLock);
        FWake.wait_for(lock, Stop, kPollPeriod, [this] { return FRequested.load(); });
    }
    FEnded = true;
}
