#pragma once
// A file-name mask as a peer sends it with a folder listing request, read as the simple globs of
// a Windows search: "*" stands for any run of characters, "?" for exactly one, and every other
// character for itself without regard to case ("[" included: no character classes). Matching
// never backtracks: each piece between stars is found once, leftmost, so a mask such as
// "*a*a*a*a*a*b" costs at most the name's length times the mask's.

#include <QString>
#include <QStringView>
#include <vector>

class FileNameMask {
public:
    // Longer masks match nothing: no file name is longer than a Windows path.
    static constexpr qsizetype kMaxLength = 260;

    // Empty and "*.*" match every name.
    explicit FileNameMask(const QString& mask);

    bool matches(QStringView name) const;

private:
    using Text = std::vector<char32_t>;  // case-folded characters

    bool FMatchesAll = false;
    bool FMatchesNone = false;
    std::vector<Text> FPieces;  // the mask split at its stars (the first and last may be empty)
};
