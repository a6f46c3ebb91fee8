// A peer's cursor-shape packet, clipboard and input bytes as any bytes: a packet is read only
// past its header and gives back its image unchanged; the texts decode without reading past the
// bytes, and strict UTF-8 is refused exactly when the lenient decoding needs a replacement.

#include "desktopcontrol/received_peer_bytes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TCursorShapePacket> packet = ReadCursorShapePacket(bytes);
    if (packet.has_value() != (bytes.size() > kCursorShapeHeaderBytes))
        std::abort();
    if (packet && (packet->Png != bytes.mid(kCursorShapeHeaderBytes) || packet->XHotspot > 0xFFFF ||
                   packet->YHotspot > 0xFFFF || packet->Name.size() != 6))
        std::abort();
    if (DecodeUtf16Le(bytes).size() > bytes.size() / 2)
        std::abort();
    (void)DecodeClipboardText(bytes, 40301001);
    (void)DecodeClipboardText(bytes, 40800001);
    QString error;
    const std::optional<QString> strict = DecodeStrictUtf8(bytes, error);
    if (strict && *strict != QString::fromUtf8(bytes))
        std::abort();
    return 0;
}
