// A peer's command text in the text form ("|verb|field|...|"), and the same text through the
// reader that first offers it to JSON. A command that reads is written back and must read the
// same again.

#include "transport/peer_command.h"
#include "transport/peer_command_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadPeerCommand(text);
    const PeerCommandReadResult result = PeerCommandFromText(text);
    if (!result.ok())
        return 0;
    const QString written = PeerCommandToText(result.command);
    if (!written.isEmpty() && PeerCommandFromText(written).command != result.command)
        std::abort();
    return 0;
}
