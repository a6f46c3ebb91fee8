#pragma once
// Reads the structures of an ELF file held in memory without loading it. The bytes may be
// anything (a damaged file, a file of another machine): every offset and size is checked against
// the bytes before it is followed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ElfImage {

// The bytes begin like an ELF object of this process's word size, byte order and machine; only
// such objects are read further.
bool IsSameKindAsThisProcess(QByteArrayView bytes);

// Calls visit(name, type, description) for every note of every note section, in file order,
// until visit returns true; a note whose sizes leave its section ends that section's walk.
// Nothing is visited for bytes that are not such an object.
// Note sections larger than kLargestNoteSection are passed over (a note of ours is a few hundred
// bytes; a hostile file must not make the reader allocate what it claims).
using NoteVisitor = std::function<bool(QByteArrayView name, uint32_t type, QByteArrayView description)>;
inline constexpr uint64_t kLargestNoteSection = 64 * 1024;
void ForEachNote(QByteArrayView bytes, const NoteVisitor& visit);
// The same walk over a file, reading only its headers and note sections (no mapping: the instance
// search reads every running program's executable, and unmapping dominated its time). False
// when the file cannot be opened.
bool ForEachNoteOfFile(const QString& path, const NoteVisitor& visit);

// The libraries the file asks the dynamic loader for (its DT_NEEDED entries), in file order. Empty
// when the file cannot be read, is of another kind than this process, has no dynamic section or
// is malformed. Reads only the headers and the two sections it needs.
QStringList NeededLibrariesOfFile(const QString& path);

}  // namespace ElfImage
