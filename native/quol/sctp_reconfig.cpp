#include "native/quol/sctp_reconfig.h"

namespace quol {
namespace {

constexpr std::size_t CommonHeaderSize = 12;
constexpr std::size_t HeaderSize = 4;  // of a chunk and of a parameter: type, flags or type, length
constexpr std::uint8_t ReconfigChunk = 130;
constexpr std::uint16_t OutgoingResetRequest = 13;
constexpr std::uint16_t ReconfigResponse = 16;

std::uint16_t bigEndian16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

// Chunks and parameters are padded to four bytes; their length field leaves the padding out.
std::size_t padded(std::size_t length) { return (length + 3) & ~std::size_t(3); }

// Calls `each(header, value, valueSize)` for every whole type-length-value in `data`; stops at the
// first whose length is shorter than its header or runs past the end.
template <typename Each>
void forEachTlv(const std::uint8_t* data, std::size_t size, Each each) {
    std::size_t at = 0;
    while (size - at >= HeaderSize) {
        const std::size_t length = bigEndian16(data + at + 2);
        if (length < HeaderSize || length > size - at)
            return;
        each(data + at, data + at + HeaderSize, length - HeaderSize);
        at += padded(length);
        if (at > size)
            return;
    }
}

}  // namespace

SctpReconfigCount countSctpReconfig(const std::uint8_t* packet, std::size_t size) {
    SctpReconfigCount count;
    if (!packet || size < CommonHeaderSize)
        return count;
    forEachTlv(packet + CommonHeaderSize, size - CommonHeaderSize,
               [&](const std::uint8_t* chunk, const std::uint8_t* value, std::size_t valueSize) {
                   if (chunk[0] != ReconfigChunk)
                       return;
                   forEachTlv(value, valueSize, [&](const std::uint8_t* parameter, const std::uint8_t*, std::size_t) {
                       const std::uint16_t type = bigEndian16(parameter);
                       if (type == OutgoingResetRequest)
                           ++count.outgoingResetRequests;
                       else if (type == ReconfigResponse)
                           ++count.responses;
                   });
               });
    return count;
}

}  // namespace quol
