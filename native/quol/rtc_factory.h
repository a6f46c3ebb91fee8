#pragma once
// The factory of peer connections: GStreamer is initialised once per process, and the first
// session's costs (loading the WebRTC, DTLS, SCTP and ICE plugins and generating the DTLS
// certificate, which GStreamer then keeps for the process) are paid once per process, on threads
// of the library's own that rtc_init starts: a program that initialises the library at its start
// finds them paid when its first connection makes a factory, and its start is not held meanwhile.

#include "native/quol/quol_settings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>

namespace quol {

class RtcFactory {
public:
    // nullptr when GStreamer or webrtcbin is not available (logged).
    // Waits for the warm-up when it is still running.
    static std::shared_ptr<RtcFactory> create();
    static bool initGStreamer();
    // Starts the warm-up on its own thread, once per process; returns at once. Any thread.
    static void startWarmUp();

    const QuolSettings& settings() const { return FSettings; }
    // Peer connections made by this factory and not yet closed.
    void peerOpened() { ++FLivePeers; }
    void peerClosed() { --FLivePeers; }
    int livePeers() const { return FLivePeers; }

private:
    explicit RtcFactory(QuolSettings settings) : FSettings(std::move(settings)) {}
    // The plugins and the certificate; returns how many codecs' coders it loaded meanwhile.
    static std::size_t warmUp(const std::shared_future<void>& certificate);
    static std::shared_future<void> startCertificate();
    // The coders of the codecs from `first` on, while `meanwhile` holds before each; returns the
    // index of the first codec left.
    static std::size_t loadVideoCoders(std::size_t first, const std::function<bool()>& meanwhile);
    static void waitForWarmUp();

    const QuolSettings FSettings;
    std::atomic<int> FLivePeers{0};
};

}  // namespace quol
