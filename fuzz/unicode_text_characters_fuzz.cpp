// A controller's text for the Unicode typing, as any UTF-16 code units: every character that
// comes out is a whole one (no surrogate, at most U+10FFFF), and the characters written back as
// UTF-16 with the left-out positions give back exactly the text.

#include "desktopcontrol/unicode_text_characters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    const TUnicodeTextCharacters result = UnicodeTextCharacters(text);
    QString rebuilt;
    size_t next = 0;
    for (const char32_t character : result.Characters) {
        if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
            std::abort();
        while (next < result.LoneSurrogates.size() && result.LoneSurrogates[next] == rebuilt.size())
            rebuilt.append(text.at(result.LoneSurrogates[next++]));
        // By hand: QString::fromUcs4 would drop a byte-order mark as the first character.
        if (QChar::requiresSurrogates(character)) {
            rebuilt.append(QChar(QChar::highSurrogate(character)));
            rebuilt.append(QChar(QChar::lowSurrogate(character)));
        } else {
            rebuilt.append(QChar(char16_t(character)));
        }
    }
    while (next < result.LoneSurrogates.size())
        rebuilt.append(text.at(result.LoneSurrogates[next++]));
    if (rebuilt != text)
        std::abort();
    return 0;
}
