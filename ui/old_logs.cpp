#include "ui/old_logs.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

constexpr qint64 kKeptDays = 7;

// The entry's own time: a link's, not its target's.
QDateTime LastWrite(const QString& path) {
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec);
}

bool IsRealFolder(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void ClearOldLog(const QString& Folder, const QDateTime& Now) {
    const QDir folder(Folder);
    if (Folder.isEmpty() || !folder.exists())
        return;
    // System takes in links whose target is gone.
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(name);
        if (IsRealFolder(path))
            continue;
        // An unreadable time counts as the zero date, so such an entry goes.
        const QDateTime written = LastWrite(path);
        const qint64 wholeDays = written.isValid() ? (Now.toSecsSinceEpoch() - written.toSecsSinceEpoch()) / 86400 : kKeptDays + 1;
        if (wholeDays > kKeptDays)
            QFile::remove(path);
    }
}
