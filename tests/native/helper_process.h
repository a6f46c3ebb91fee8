#pragma once
// The second process of the two-process tests: a helper program the test talks to in lines.

#include "tests/support/line_child_process.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace quol_test {

using HelperProcess = LineChildProcess;

// The line a helper reports for a message of patternMessage(channel, size) that arrived whole:
// "msg <first byte> <size> <fnv-1a hash>".
std::string messageLine(std::uint8_t channel, std::size_t size);

// How many lines of the text file `file` (a helper's log) contain `text`; 0 for no such file.
// Inline: the benchmarks that count log lines must not link the engine's test objects, which
// bring plain SQLite in beside SQLCipher.
inline int countLinesContaining(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace quol_test
