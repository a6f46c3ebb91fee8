#include "desktopcontrol/files/host_file_operations.h"

#include "foundation/wire_path.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& Path) { return QFile::encodeName(Path); }

bool WriteAll(int Fd, const char* Data, ssize_t Size) {
    while (Size > 0) {
        const ssize_t written = ::write(Fd, Data, size_t(Size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        Data += written;
        Size -= written;
    }
    return true;
}

// A copy into a To made anew (O_EXCL: never one that exists); a partial copy is removed.
bool CopyToNewFile(const QByteArray& From, const QByteArray& To, mode_t Mode) {
    const int source = ::open(From.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return false;
    const int target = ::open(To.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode & 07777);
    if (target < 0) {
        ::close(source);
        return false;
    }
    bool whole = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            whole = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(target, buffer, got)) {
            whole = false;
            break;
        }
    }
    ::close(source);
    if (::close(target) != 0)
        whole = false;
    if (!whole)
        ::unlink(To.constData());
    return whole;
}

}  // namespace

QString PeerPathToLocalPath(const QString& WirePath) {
    if (WirePath.contains(QChar(0)))
        return {};
    return WirePathToLocal(WirePath);
}

bool MoveWithoutReplacing(const QString& From, const QString& To) {
    if (From.isEmpty() || To.isEmpty())
        return false;
    const QByteArray from = Native(From);
    const QByteArray to = Native(To);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int failure = errno;
    struct stat source {};
    if (::lstat(from.constData(), &source) != 0 || !S_ISREG(source.st_mode))
        return false;
    if (failure == EINVAL) {
        // A file system without the no-replace rename: a new link never replaces either.
        if (::link(from.constData(), to.constData()) != 0)
            return false;
        ::unlink(from.constData());
        return true;
    }
    if (failure != EXDEV || !CopyToNewFile(from, to, source.st_mode))
        return false;
    if (::unlink(from.constData()) != 0) {
        // Moved means the source is gone: a copy beside a source that stays is taken back.
        ::unlink(to.constData());
        return false;
    }
    return true;
}

bool RemoveFileEntry(const QString& Path) {
    if (Path.isEmpty())
        return false;
    const QByteArray path = Native(Path);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0 || S_ISDIR(entry.st_mode))
        return false;
    return ::unlink(path.constData()) == 0;
}

bool FolderExists(const QString& Path) {
    struct stat entry {};
    return !Path.isEmpty() && ::stat(Native(Path).constData(), &entry) == 0 && S_ISDIR(entry.st_mode);
}
