#pragma once
// What the two-process tests' helper tells about itself, for the video benchmarks.

#include "tests/native/helper_process.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace helper_figures {

// CPU seconds the helper's process has used; 0 when it did not answer.
inline double cpuSeconds(quol_test::HelperProcess& side) {
    std::size_t from = side.lines().size();
    side.send("cpu");
    const std::string line = side.waitLine("cpu ", from);
    return line.empty() ? 0 : std::stod(line.substr(4));
}

// RTP bytes the helper has sent; `label` names the statistics request and is new for each call.
inline std::uint64_t bytesSent(quol_test::HelperProcess& side, const std::string& label) {
    std::size_t from = side.lines().size();
    side.send("stats " + label);
    if (side.waitLine("stats-done " + label, from).empty())
        return 0;
    std::uint64_t total = 0;
    for (const auto& line : side.linesStarting("stat " + label + " outbound-rtp bytesSent "))
        total += std::strtoull(line.substr(line.rfind(' ') + 1).c_str(), nullptr, 10);
    return total;
}

}  // namespace helper_figures
