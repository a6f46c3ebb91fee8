#pragma once
// What a peer's latest remote frame shows, in one line a two-process test can compare:
// "frame <width> <height> <red> <green> <blue>", the colour that of its centre pixel in coarse
// steps of 64, so that compression noise does not read as a change. Read under the frame lock,
// as the viewer reads it; "" while the peer holds no frame.

#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

#include <string>

inline std::string RemoteFrameSummary(TWebRtcClientVcl& client, const QString& id) {
    TWebRtcClientVcl::TPeerRef peer;
    if (!client.GetPeer(id, peer))
        return {};
    std::string line;
    peer->RemoteFrame().Read([&](const TFrameView& frame) {
        if (!frame.Bytes || frame.Width <= 0 || frame.Height <= 0)
            return false;
        const uint8_t* pixel = frame.Bytes + (static_cast<size_t>(frame.Height / 2) * frame.Width + frame.Width / 2) * 4;
        line = "frame " + std::to_string(frame.Width) + " " + std::to_string(frame.Height) + " " +
               std::to_string(pixel[2] / 64 * 64) + " " + std::to_string(pixel[1] / 64 * 64) + " " +
               std::to_string(pixel[0] / 64 * 64);
        return true;
    });
    return line;
}
