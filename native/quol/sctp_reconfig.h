#pragma once
// The stream-reset parameters of an SCTP packet (the RE-CONFIG chunk): a side's requests to reset
// its outgoing streams, which is how a data channel closes, and the responses to such requests.
// The peer close counts them on the wire to know that every request the other side made has its
// response on its way out before the DTLS close alert follows. The packets are the other side's
// bytes too: every length is checked against what is there, and what does not add up ends the
// count.

#include <cstddef>
#include <cstdint>

namespace quol {

struct SctpReconfigCount {
    unsigned outgoingResetRequests = 0;
    unsigned responses = 0;
};

// The parameters of every RE-CONFIG chunk in one SCTP packet (common header included).
SctpReconfigCount countSctpReconfig(const std::uint8_t* packet, std::size_t size);

}  // namespace quol
