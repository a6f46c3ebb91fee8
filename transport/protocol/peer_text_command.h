#pragma once
// The grammar of a peer's text command: "|" + word + "|" + each argument + "|". The text is cut at
// every bar; field 0 is the empty text before the first bar, field 1 the word, fields 2 and on the
// arguments. Nothing between two bars is an empty field, a field past the end reads empty, and
// there is no escaping. A peer's text is not trusted: cutting never fails and never grows with the
// text beyond the fields a word can read.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// No word reads past field 10 (the pointer message); the rest of a longer text is never cut.
inline constexpr int kPeerTextFieldLimit = 16;

struct TPeerTextCommand {
    // Field 0, the word and the arguments, at most kPeerTextFieldLimit of them.
    QStringList Fields;

    QString Word() const { return Field(1); }
    // Empty for a field the text does not have.
    QString Field(int Index) const;
};

// None for a text that is no command (empty, or not beginning with "|").
std::optional<TPeerTextCommand> CutPeerText(const QString& Data);

// A field as a decimal integer: an optional sign and digits, nothing else, within 32 bits; Default
// for anything else (an empty or absent field included).
int32_t PeerTextNumber(const QString& Field, int32_t Default);
// The same, for a field that must be one: std::invalid_argument names the field otherwise.
int32_t PeerTextNumberOrThrow(const QString& Field);

// The items of a list field cut at every "<" (the delete list): empty items skipped, at most
// Limit items, in order.
QStringList PeerTextListItems(const QString& List, int Limit);
