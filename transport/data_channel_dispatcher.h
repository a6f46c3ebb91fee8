#pragma once
// Reads one message that arrived on any data channel of a peer into its kind
// (DecodeDataChannelMessage) and hands it to the router of the client's table of handlers (as it
// stands at that moment). A message that cannot be decoded (empty, unknown tag, malformed print
// chunk, list without type) is dropped without a log; the connection stays open. Clipboard pieces
// are gathered per peer and routed whole. Runs on the library's callback thread of that peer.

#include <cstdint>
#include <memory>

class IPeer;
class IWebrtcClient;

void DispatchDataChannelMessage(IWebrtcClient& Client, const std::shared_ptr<IPeer>& Peer, const uint8_t* Data,
                                int32_t Size);
