// One relayed peer message through the reader of the relay: a text is either refused or read
// into a sender and type that are never empty, and a payload that is an object exactly when it
// was read. The payload, written again by the ASCII writer, reads back as the same value. Nothing
// may crash, recurse without bound or throw.

#include "server/peer_message_reader.h"
#include "server/signalling_frame_writers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ReceivedPeerMessage> message = ReadPeerMessage(text);
    if (!message)
        return 0;
    if (message->from.isEmpty() || message->type.isEmpty() || message->text != text)
        std::abort();
    if (!message->payload.is_object() || (message->payloadState != PeerPayloadState::Read && !message->payload.empty()))
        std::abort();
    for (const char* key : {"type", "sdp", "label", "id", "candidate", "code", "mac_addresses", "giveSocketMsgBack"})
        PayloadText(*message, key);

    const QString written = AsciiFrameText(message->payload);
    const std::optional<ServerFrame> again = ReadServerFrame(written);
    if (!again || again->object != message->payload)
        std::abort();
    return 0;
}
