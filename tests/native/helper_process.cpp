#include "tests/native/helper_process.h"

#include "tests/native/engine_peer_pair.h"


namespace quol_test {

std::string messageLine(std::uint8_t channel, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto byte : patternMessage(channel, size))
        hash = (hash ^ byte) * 1099511628211ull;
    return "msg " + std::to_string(channel) + " " + std::to_string(size) + " " + std::to_string(hash);
}

}  // namespace quol_test
