#pragma once
// The library-wide thread that sends the keep-alive of every peer connection and notices peers
// that went silent. It never runs the program's code: state changes are posted to each peer's
// dispatch thread, so a program busy inside a callback delays neither the keep-alive nor its
// verdict.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quol {

class PeerConnection;

class KeepAliveMonitor {
public:
    static KeepAliveMonitor& instance();
    ~KeepAliveMonitor();

    void add(const std::shared_ptr<PeerConnection>& peer);
    void remove(const PeerConnection* peer);

private:
    KeepAliveMonitor();
    void run(std::stop_token stop);

    std::mutex FLock;  // guards FPeers
    std::condition_variable_any FWake;
    std::vector<std::weak_ptr<PeerConnection>> FPeers;
    // An operating-system thread of its own for the library's whole life: it paces every peer's
    // keep-alive and silence verdict, which must not queue behind a teardown on the library's
    // worker or a callback on a dispatch thread.
    std::jthread FThread;
};

}  // namespace quol
