#pragma once
// A controller's text (UTF-16, any code units at all) as the whole characters X can type: a
// surrogate pair becomes one character, and a surrogate without its other half is left out,
// since half a character has nothing to show.

#include <QString>
#include <string>
#include <vector>

struct TUnicodeTextCharacters {
    std::u32string Characters;               // never a surrogate
    std::vector<qsizetype> LoneSurrogates;  // positions in the text that were left out
};

TUnicodeTextCharacters UnicodeTextCharacters(const QString& Text);
