#include "platform/version_block.h"

#include "platform/elf_image.h"

#include <cstring>

namespace {

constexpr uint32_t kNoteType = 1;
constexpr uint32_t kLayout = 1;
constexpr QByteArrayView kNoteOwner("Zandrex");

template <typename T>
T ReadAt(QByteArrayView bytes, qsizetype offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::optional<VersionBlock> ParseDescription(QByteArrayView description) {
    constexpr qsizetype numbersSize = sizeof(uint32_t) + 8 * sizeof(uint16_t);
    if (description.size() < numbersSize || ReadAt<uint32_t>(description, 0) != kLayout)
        return std::nullopt;
    VersionBlock block;
    for (size_t i = 0; i < 4; ++i) {
        block.fileVersion[i] = ReadAt<uint16_t>(description, qsizetype(sizeof(uint32_t) + i * sizeof(uint16_t)));
        block.productVersion[i] = ReadAt<uint16_t>(description, qsizetype(sizeof(uint32_t) + (4 + i) * sizeof(uint16_t)));
    }
    QByteArrayView rest = description.sliced(numbersSize);
    for (QString& text : block.strings) {
        const qsizetype end = rest.indexOf('\0');
        if (end < 0)
            return std::nullopt;
        text = QString::fromUtf8(rest.first(end));
        rest = rest.sliced(end + 1);
    }
    return block;
}

// The visitor that keeps the first note of ours.
ElfImage::NoteVisitor KeepBlock(std::optional<VersionBlock>& found) {
    return [&found](QByteArrayView name, uint32_t type, QByteArrayView description) {
        if (type != kNoteType || name != kNoteOwner)
            return false;
        found = ParseDescription(description);
        return true;
    };
}

std::optional<VersionBlock> ReadFile(const QString& path) {
    std::optional<VersionBlock> found;
    ElfImage::ForEachNoteOfFile(path, KeepBlock(found));
    return found;
}

}  // namespace

std::optional<VersionBlock> ParseVersionBlock(QByteArrayView elfBytes) {
    std::optional<VersionBlock> found;
    ElfImage::ForEachNote(elfBytes, KeepBlock(found));
    return found;
}

std::optional<VersionBlock> ReadVersionBlock(const QString& filePath) {
    return ReadFile(filePath.isEmpty() ? QStringLiteral("/proc/self/exe") : filePath);
}

std::optional<VersionBlock> ReadProcessVersionBlock(uint32_t processId) {
    return ReadFile(QStringLiteral("/proc/%1/exe").arg(processId));
}
