// The baseline the relay benchmarks compare with: the real-time library's own data channel at
// its own pace, not throttled as one of our transfers throttles it.
#pragma once

#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

#include <QByteArray>
#include <chrono>
#include <thread>

namespace peer_helper {

// Sends `bytes` in messages of `messageLength` on an ordered channel of its own, keeping its send
// queue between a 4 MiB high and a 1 MiB low water mark (the library's own throughput benchmark
// does the same): the queue never runs dry while the sender sleeps. False when the channel never
// opened or a message was refused.
inline bool SendRawAtChannelPace(TWebRtcClientVcl& client, IPeer& peer, int64_t bytes, qsizetype messageLength) {
    constexpr int64_t kHighWater = 4 << 20;
    constexpr int64_t kLowWater = 1 << 20;
    QString label;
    const rtc_handle channel = peer.CreateDataChannelOrdered(label, DPC_kLow);
    if (channel == 0)
        return false;
    const QByteArray message(messageLength, 'r');
    for (int64_t done = 0; done < bytes;) {
        if (client.GetDCBufferedAmount(channel) >= kHighWater)
            while (client.GetDCBufferedAmount(channel) > kLowWater)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        const QByteArray piece = message.left(qsizetype(std::min<int64_t>(message.size(), bytes - done)));
        // A channel just made refuses until it is open.
        for (int tries = 0; !peer.SendDataToPeer(piece, channel); ++tries) {
            if (tries > 5000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done += piece.size();
    }
    return true;
}

}  // namespace peer_helper
