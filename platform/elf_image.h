#pragma once
// Reads the structures of an ELF file held in memory without loading it. The bytes may be
// anything (a damaged file, a file of another machine): every offset and size is checked against
// the bytes before it is followed.

#include <QByteArrayView>
#include <cstdint>
#include <functional>

namespace ElfImage {

// The bytes begin like an ELF object of this process's word size, byte order and machine; only
// such objects are read further.
bool IsSameKindAsThisProcess(QByteArrayView bytes);

// Calls visit(name, type, description) for every note of every note section, in file order,
// until visit returns true; a note whose sizes leave its section ends that section's walk.
// Nothing is visited for bytes that are not such an object.
using NoteVisitor = std::function<bool(QByteArrayView name, uint32_t type, QByteArrayView description)>;
void ForEachNote(QByteArrayView bytes, const NoteVisitor& visit);

}  // namespace ElfImage
