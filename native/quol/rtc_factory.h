#pragma once
// The factory of peer connections: GStreamer is initialised once per process, and the first
// session's costs (loading the WebRTC, DTLS, SCTP and ICE plugins and generating the DTLS
// certificate, which GStreamer then keeps for the process) are paid when the first factory is
// created, not by the first peer, and only once per process.

#include "native/quol/quol_settings.h"

#include <atomic>
#include <memory>

namespace quol {

class RtcFactory {
public:
    // nullptr when GStreamer or webrtcbin is not available (logged).
    static std::shared_ptr<RtcFactory> create();
    static bool initGStreamer();

    const QuolSettings& settings() const { return FSettings; }
    // Peer connections made by this factory and not yet closed.
    void peerOpened() { ++FLivePeers; }
    void peerClosed() { --FLivePeers; }
    int livePeers() const { return FLivePeers; }

private:
    explicit RtcFactory(QuolSettings settings) : FSettings(std::move(settings)) {}
    static void warmUp();

    const QuolSettings FSettings;
    std::atomic<int> FLivePeers{0};
};

}  // namespace quol
