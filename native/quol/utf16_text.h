#pragma once
// Texts the program hands over as zero-terminated UTF-16 (the privacy screen's message and
// title), turned into the UTF-8 that X and Xft take.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quol {

// Reads up to the terminating zero, or `limit` code units at most (a text without its zero ends
// there instead of running on through memory). A surrogate pair becomes its one character
// outside the BMP; an unpaired surrogate becomes U+FFFD. nullptr reads as empty.
std::string Utf16ToUtf8(const std::uint16_t* text, std::size_t limit = 16384);

}  // namespace quol
