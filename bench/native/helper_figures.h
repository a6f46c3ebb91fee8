#pragma once
// What the two-process tests' helper tells about itself, for the video benchmarks.

#include "tests/native/helper_process.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// The moments (monotonic clock) each line of the library's log that holds `marker` names after
// " at ", in the line's order; one entry per line. The library writes them at log level 3.
inline std::vector<std::vector<std::chrono::steady_clock::time_point>> stampsLogged(const std::string& logFile,
                                                                                     const std::string& marker) {
    std::vector<std::vector<std::chrono::steady_clock::time_point>> lines;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);) {
        if (line.find(marker) == std::string::npos)
            continue;
        auto& stamps = lines.emplace_back();
        for (std::size_t at = line.find(" at "); at != std::string::npos; at = line.find(" at ", at + 4))
            stamps.emplace_back(std::chrono::microseconds(std::strtoll(line.c_str() + at + 4, nullptr, 10)));
    }
    return lines;
}

}  // namespace helper_figures
