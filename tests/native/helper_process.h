#pragma once
// The second process of the two-process tests: a helper program the test talks to in lines.

#include "tests/support/line_child_process.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quol_test {

using HelperProcess = LineChildProcess;

// The line a helper reports for a message of patternMessage(channel, size) that arrived whole:
// "msg <first byte> <size> <fnv-1a hash>".
std::string messageLine(std::uint8_t channel, std::size_t size);

// How many lines of the text file `file` (a helper's log) contain `text`; 0 for no such file.
int countLinesContaining(const std::string& file, const std::string& text);

}  // namespace quol_test
