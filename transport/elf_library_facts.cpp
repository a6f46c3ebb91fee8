#include "transport/elf_library_facts.h"

#include "platform/elf_image.h"

#include <QFile>
#include <link.h>

bool IsForeignBinaryFormat(const QString& Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !ElfImage::IsSameKindAsThisProcess(file.read(sizeof(ElfW(Ehdr))));
}

QStringList NeededLibraries(const QString& Path) { return ElfImage::NeededLibrariesOfFile(Path); }
