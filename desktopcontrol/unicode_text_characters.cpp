#include "desktopcontrol/unicode_text_characters.h"

TUnicodeTextCharacters UnicodeTextCharacters(const QString& Text) {
    TUnicodeTextCharacters result;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar unit = Text.at(i);
        if (unit.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            result.Characters.push_back(QChar::surrogateToUcs4(unit, Text.at(i + 1)));
            ++i;
        } else if (unit.isSurrogate()) {
            result.LoneSurrogates.push_back(i);
        } else {
            result.Characters.push_back(unit.unicode());
        }
    }
    return result;
}
