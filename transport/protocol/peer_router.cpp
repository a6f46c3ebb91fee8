#include "transport/protocol/peer_router.h"

#include <bit>

bool PeerRouterTally::Count(Reason Why) {
    const uint64_t count = ++FCounts[Why];
    return std::has_single_bit(count);
}
