#include "tests/native/helper_process.h"

#include "tests/native/engine_peer_pair.h"

#include <fstream>

namespace quol_test {

std::string messageLine(std::uint8_t channel, std::size_t size) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto byte : patternMessage(channel, size))
        hash = (hash ^ byte) * 1099511628211ull;
    return "msg " + std::to_string(channel) + " " + std::to_string(size) + " " + std::to_string(hash);
}

int countLinesContaining(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace quol_test
