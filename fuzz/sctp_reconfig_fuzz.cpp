// The SCTP packets a peer sends, read for their stream-reset parameters at the peer close.
#include "native/quol/sctp_reconfig.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<std::uint8_t> packet(data, data + size);
    const quol::SctpReconfigCount count = quol::countSctpReconfig(packet.data(), packet.size());
    // Each parameter takes at least four bytes after the common header and a chunk's header.
    if (size >= 16 && (count.outgoingResetRequests + count.responses) * 4 > size - 16)
        __builtin_trap();
    return 0;
}
