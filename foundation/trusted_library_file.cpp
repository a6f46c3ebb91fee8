#include "foundation/trusted_library_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool OwnedByUsOrRoot(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

// Empty when the entry is acceptable; else why not.
QString Objection(const QString& Path, bool IsFolder) {
    struct stat info {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return Path + QStringLiteral(" cannot be examined");
    if (!OwnedByUsOrRoot(info))
        return Path + QStringLiteral(" belongs to user id ") + QString::number(info.st_uid);
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!othersWrite)
        return QString();
    if (IsFolder && (info.st_mode & S_ISVTX) != 0)
        return QString();
    return Path + QStringLiteral(" can be written by other users");
}

}  // namespace

bool IsTrustedLibraryFile(const QString& Path, QString& Reason) {
    Reason.clear();
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
        Reason = Path + QStringLiteral(" does not exist");
        return false;
    }
    Reason = Objection(canonical, false);
    for (QDir folder = QFileInfo(canonical).dir(); Reason.isEmpty(); folder.cdUp()) {
        Reason = Objection(folder.path(), true);
        if (folder.isRoot())
            break;
    }
    return Reason.isEmpty();
}
