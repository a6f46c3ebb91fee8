#include "native/quol/utf16_text.h"

namespace quol {
namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(const std::uint16_t* text, std::size_t limit) {
    std::string out;
    if (!text)
        return out;
    std::size_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    for (std::size_t index = 0; index < length; ++index) {
        const std::uint16_t unit = text[index];
        if (isHigh(unit) && index + 1 < length && isLow(text[index + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (text[index + 1] - 0xDC00)));
            ++index;
        } else if (isHigh(unit) || isLow(unit)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace quol
