#include "foundation/file_name_mask.h"

#include <QList>

namespace {

std::vector<char32_t> FoldedCharacters(QStringView text) {
    const QList<uint> characters = text.toString().toCaseFolded().toUcs4();
    return {characters.begin(), characters.end()};
}

// Whether `piece` matches the name's characters from `at` on, "?" taking any one of them.
bool PieceMatchesAt(const std::vector<char32_t>& name, std::size_t at, const std::vector<char32_t>& piece) {
    if (at + piece.size() > name.size())
        return false;
    for (std::size_t i = 0; i < piece.size(); ++i)
        if (piece[i] != U'?' && piece[i] != name[at + i])
            return false;
    return true;
}

}  // namespace

FileNameMask::FileNameMask(const QString& mask) {
    if (mask.isEmpty() || mask == QLatin1String("*.*")) {
        FMatchesAll = true;
        return;
    }
    if (mask.size() > kMaxLength) {
        FMatchesNone = true;
        return;
    }
    Text piece;
    for (const char32_t c : FoldedCharacters(mask)) {
        if (c != U'*') {
            piece.push_back(c);
            continue;
        }
        FPieces.push_back(std::move(piece));
        piece.clear();
    }
    FPieces.push_back(std::move(piece));
}

bool FileNameMask::matches(QStringView name) const {
    if (FMatchesAll)
        return true;
    if (FMatchesNone)
        return false;
    const Text folded = FoldedCharacters(name);
    const Text& first = FPieces.front();
    if (FPieces.size() == 1)
        return folded.size() == first.size() && PieceMatchesAt(folded, 0, first);
    // The first piece is anchored at the start, the last at the end; each piece between is taken
    // at its leftmost place after the one before, which leaves the most room for the rest.
    const Text& last = FPieces.back();
    if (first.size() + last.size() > folded.size() || !PieceMatchesAt(folded, 0, first) ||
        !PieceMatchesAt(folded, folded.size() - last.size(), last))
        return false;
    std::size_t at = first.size();
    const std::size_t end = folded.size() - last.size();
    for (std::size_t p = 1; p + 1 < FPieces.size(); ++p) {
        const Text& piece = FPieces[p];
        while (at + piece.size() <= end && !PieceMatchesAt(folded, at, piece))
            ++at;
        if (at + piece.size() > end)
            return false;
        at += piece.size();
    }
    return true;
}
