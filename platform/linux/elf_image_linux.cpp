#include "platform/elf_image.h"

#include <QFile>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ElfHeader = ElfW(Ehdr);
using SectionHeader = ElfW(Shdr);
using NoteHeader = ElfW(Nhdr);
using DynamicEntry = ElfW(Dyn);

// Count items of Size bytes (Size > 0) from Offset lie inside Total bytes; the values come from
// the file, so the check must not overflow.
bool Fits(uint64_t Offset, uint64_t Count, uint64_t Size, uint64_t Total) {
    return Offset <= Total && Count <= (Total - Offset) / Size;
}

template <typename T>
T ReadAt(QByteArrayView bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

bool SameIdentity(QByteArrayView a, QByteArrayView b) {
    if (a.size() < qsizetype(sizeof(ElfHeader)) || b.size() < qsizetype(sizeof(ElfHeader)))
        return false;
    if (std::memcmp(a.data(), ELFMAG, SELFMAG) != 0 || std::memcmp(b.data(), ELFMAG, SELFMAG) != 0)
        return false;
    const auto header = ReadAt<ElfHeader>(a, 0);
    const auto own = ReadAt<ElfHeader>(b, 0);
    return header.e_ident[EI_CLASS] == own.e_ident[EI_CLASS] && header.e_ident[EI_DATA] == own.e_ident[EI_DATA] &&
           header.e_machine == own.e_machine;
}

// Reads `size` bytes at `offset` of the object; empty when they are not all there.
using ByteReader = std::function<QByteArray(uint64_t offset, uint64_t size)>;

// The own ELF header, as the loader mapped it.
QByteArrayView OwnHeader() {
    static const ElfHeader* own = [] {
        const ElfHeader* found = nullptr;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                // The first object is the program itself; its first loaded page starts with its header.
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_offset == 0) {
                        *static_cast<const ElfHeader**>(data) =
                            reinterpret_cast<const ElfHeader*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                        return 1;
                    }
                }
                return 1;
            },
            &found);
        return found;
    }();
    if (own == nullptr)
        return {};
    return QByteArrayView(reinterpret_cast<const char*>(own), qsizetype(sizeof(ElfHeader)));
}

uint64_t Aligned4(uint64_t value) { return (value + 3) & ~uint64_t(3); }

// Walks the notes of one section's bytes.
bool VisitNotes(QByteArrayView section, const ElfImage::NoteVisitor& visit) {
    uint64_t at = 0;
    const uint64_t total = uint64_t(section.size());
    while (Fits(at, 1, sizeof(NoteHeader), total)) {
        const auto note = ReadAt<NoteHeader>(section, at);
        const uint64_t nameAt = at + sizeof(NoteHeader);
        if (!Fits(nameAt, Aligned4(note.n_namesz), 1, total))
            return false;
        const uint64_t descriptionAt = nameAt + Aligned4(note.n_namesz);
        if (!Fits(descriptionAt, note.n_descsz, 1, total))
            return false;
        // The stored name counts its terminating zero.
        QByteArrayView name = section.sliced(qsizetype(nameAt), qsizetype(note.n_namesz));
        if (!name.isEmpty() && name.back() == '\0')
            name.chop(1);
        if (visit(name, note.n_type, section.sliced(qsizetype(descriptionAt), qsizetype(note.n_descsz))))
            return true;
        at = descriptionAt + Aligned4(note.n_descsz);
    }
    return false;
}

// The section header table of an object of this process's kind, read through `read`; empty when
// the object is of another kind or its table does not lie inside its `total` bytes.
QByteArray ReadSectionTable(const ByteReader& read, uint64_t total) {
    const QByteArray head = read(0, sizeof(ElfHeader));
    if (!ElfImage::IsSameKindAsThisProcess(head))
        return {};
    const auto header = ReadAt<ElfHeader>(head, 0);
    if (header.e_shentsize != sizeof(SectionHeader) || !Fits(header.e_shoff, header.e_shnum, sizeof(SectionHeader), total))
        return {};
    const QByteArray table = read(header.e_shoff, uint64_t(header.e_shnum) * sizeof(SectionHeader));
    return table.size() == qsizetype(header.e_shnum * sizeof(SectionHeader)) ? table : QByteArray();
}

uint64_t SectionCount(const QByteArray& table) { return uint64_t(table.size()) / sizeof(SectionHeader); }

SectionHeader SectionAt(const QByteArray& table, uint64_t index) {
    return ReadAt<SectionHeader>(table, index * sizeof(SectionHeader));
}

// A section's bytes, or empty when they do not lie inside the object.
QByteArray ReadSection(const ByteReader& read, uint64_t total, const SectionHeader& section) {
    if (!Fits(section.sh_offset, section.sh_size, 1, total))
        return {};
    const QByteArray bytes = read(section.sh_offset, section.sh_size);
    return bytes.size() == qsizetype(section.sh_size) ? bytes : QByteArray();
}

// The note walk over any source of the object's bytes of `total` bytes.
void WalkNotes(const ByteReader& read, uint64_t total, const ElfImage::NoteVisitor& visit) {
    const QByteArray table = ReadSectionTable(read, total);
    for (uint64_t i = 0; i < SectionCount(table); ++i) {
        const auto section = SectionAt(table, i);
        if (section.sh_type != SHT_NOTE || section.sh_size > ElfImage::kLargestNoteSection)
            continue;
        const QByteArray notes = ReadSection(read, total, section);
        if (!notes.isEmpty() && VisitNotes(notes, visit))
            return;
    }
}

// The DT_NEEDED names of the first dynamic section, in file order.
QStringList ReadNeeded(const ByteReader& read, uint64_t total) {
    QStringList needed;
    const QByteArray table = ReadSectionTable(read, total);
    for (uint64_t i = 0; i < SectionCount(table); ++i) {
        const auto dynamic = SectionAt(table, i);
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= SectionCount(table))
            continue;
        const QByteArray entries = ReadSection(read, total, dynamic);
        const QByteArray strings = ReadSection(read, total, SectionAt(table, dynamic.sh_link));
        for (uint64_t at = 0; at + sizeof(DynamicEntry) <= uint64_t(entries.size()); at += sizeof(DynamicEntry)) {
            const auto entry = ReadAt<DynamicEntry>(entries, at);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= uint64_t(strings.size()))
                continue;
            const char* name = strings.constData() + entry.d_un.d_val;
            const size_t length = strnlen(name, size_t(strings.size()) - entry.d_un.d_val);
            needed << QString::fromLocal8Bit(name, qsizetype(length));
        }
        return needed;
    }
    return needed;
}

// Runs `walk` over the regular file at `path`, reading only what it asks for (no mapping: the
// instance search reads every running program's executable, and unmapping dominated its time).
// False when the file cannot be opened.
bool WithFileReader(const QString& path, const std::function<void(const ByteReader&, uint64_t)>& walk) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat facts {};
    if (::fstat(descriptor, &facts) == 0 && S_ISREG(facts.st_mode)) {
        walk(
            [descriptor](uint64_t offset, uint64_t size) {
                QByteArray bytes(qsizetype(size), Qt::Uninitialized);
                const ssize_t got = ::pread(descriptor, bytes.data(), size, off_t(offset));
                return got == ssize_t(size) ? bytes : QByteArray();
            },
            uint64_t(facts.st_size));
    }
    ::close(descriptor);
    return true;
}

}  // namespace

namespace ElfImage {

bool IsSameKindAsThisProcess(QByteArrayView bytes) { return SameIdentity(bytes, OwnHeader()); }

void ForEachNote(QByteArrayView bytes, const NoteVisitor& visit) {
    const uint64_t total = uint64_t(bytes.size());
    WalkNotes(
        [bytes, total](uint64_t offset, uint64_t size) {
            return Fits(offset, size, 1, total) ? bytes.sliced(qsizetype(offset), qsizetype(size)).toByteArray() : QByteArray();
        },
        total, visit);
}

bool ForEachNoteOfFile(const QString& path, const NoteVisitor& visit) {
    return WithFileReader(path, [&](const ByteReader& read, uint64_t total) { WalkNotes(read, total, visit); });
}

QStringList NeededLibrariesOfFile(const QString& path) {
    QStringList needed;
    WithFileReader(path, [&](const ByteReader& read, uint64_t total) { needed = ReadNeeded(read, total); });
    return needed;
}

}  // namespace ElfImage
