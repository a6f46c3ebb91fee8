#pragma once
// The file manager's tests: a viewer that holds every listing it gets until released (a list
// task stays busy meanwhile), with a step run as each listing leaves; and a peer's file rights.

#include "tests/support/null_win_viewer.h"
#include "transport/peer_interface.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class HeldFileListViewer final : public NullWinViewer {
public:
    explicit HeldFileListViewer(std::function<void()> OnLeave = {}) : FOnLeave(std::move(OnLeave)) {}
    void SetFileList(const QStringList&) override {
        {
            std::unique_lock lock(FLock);
            ++FEntered;
            FReleased.wait(lock, [&] { return FOpen; });
        }
        if (FOnLeave)
            FOnLeave();
    }
    // Every listing held and every later one goes on.
    void Release() {
        {
            std::lock_guard lock(FLock);
            FOpen = true;
        }
        FReleased.notify_all();
    }
    // Listings taken so far, held or not.
    int Entered() {
        std::lock_guard lock(FLock);
        return FEntered;
    }

private:
    const std::function<void()> FOnLeave;
    std::mutex FLock;
    std::condition_variable FReleased;
    bool FOpen = false;
    int FEntered = 0;
};

// The peer connected, with the file right and the watching-only flag given.
inline void ConnectWithFileRights(IPeer& Peer, bool ShareFiles, bool OnlyWatching) {
    Peer.UpdateInfo([&](TPeerInfo& info) {
        info.ConnectionStatus = pcCONNECTED;
        info.ShareFiles = ShareFiles;
        info.OnlyWieving = OnlyWatching;
    });
}
