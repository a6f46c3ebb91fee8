#pragma once
// Unpacking an archive's entries flat into one folder, bounded and without leaving it: the
// archive comes from the network (update and printer-driver packages) and is not trusted.

#include <QString>
#include <cstdint>

struct TUnzipLimits {
    // Bounds on what one archive may put on disk, so that a small archive cannot fill it.
    int64_t MaxEntries = 10'000;
    int64_t MaxTotalBytes = int64_t(1) << 30;
};

struct TUnzipRequest {
    QString sZipFile{};
    QString sDestFolder{};
    QString sMask = QStringLiteral("*.*");
    QString sPassword{};  // empty: entries must be stored in the clear
    TUnzipLimits Limits{};
    // For packages whose content is then run: an entry whose stored name climbs ("..") or is
    // absolute, or a link or device entry, refuses the whole archive before anything is written.
    bool RefuseUnsafeEntries = false;
};

// Writes every regular-file entry whose base name matches the mask into the folder under that
// base name, replacing what is there (a link or file of that name is removed first, never
// followed). Directories, links, devices and the names "", "." and ".." are skipped, as is an
// entry that would replace the archive itself. False with the reason on the first failure
// (unreadable or truncated archive, wrong password, a bound crossed, a write error); files
// written before it stay, the one being written is removed. Any thread; never throws.
bool ExtractZipEntries(const TUnzipRequest& Request, QString& sReturnedError);

// The part of an entry's stored name that names the file: the text after the last "/" or "\".
QString ZipEntryBaseName(const QString& StoredName);
