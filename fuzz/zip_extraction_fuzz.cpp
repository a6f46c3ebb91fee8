// An archive's bytes as a downloaded package brings them, unpacked flat into a fresh folder with
// small bounds: whatever the bytes, nothing but plain files appears there, nothing appears
// beside it, and no more bytes than the bound are written.

#include "foundation/zip_extraction.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr int64_t kBound = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    QTemporaryDir work;
    if (!work.isValid())
        std::abort();
    const QString archive = work.filePath("package.zip");
    const QString target = work.filePath("target");
    QDir().mkpath(target);
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    QString error;
    ExtractZipEntries({.sZipFile = archive, .sDestFolder = target, .sMask = "*.*", .sPassword = (data[0] & 1) ? "pw" : "",
                       .Limits = {.MaxEntries = 64, .MaxTotalBytes = kBound}, .RefuseUnsafeEntries = (data[0] & 2) != 0},
                      error);

    if (QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size() != 2)
        std::abort();
    int64_t written = 0;
    QDirIterator files(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.isSymLink() || !file.isFile())
            std::abort();
        written += file.size();
    }
    if (written > kBound)
        std::abort();
    return 0;
}
