#include "apps/desktopviewer/viewer_temp_folder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The folder held is reached by its descriptor (which may allow no change of its own), never by
// its path again.
bool MakeOwnerOnly(const OpenedFolder& folder) {
    return ::chmod(("/proc/self/fd/" + QByteArray::number(folder.descriptor())).constData(), 0700) == 0;
}

}  // namespace

OpenedFolder PrepareViewerTempFolder(const QString& parent, const QString& name, QString& error) {
    int systemError = 0;
    const OpenedFolder parentFolder = OpenedFolder::open(parent, true, &systemError);
    if (!parentFolder.valid()) {
        error = QStringLiteral("cannot open %1: %2").arg(parent, SystemErrorText(systemError));
        return {};
    }
    struct stat existing {};
    if (!parentFolder.entryInfo(name, existing)) {
        OpenedFolder made = parentFolder.makeFolder(name, 0700, &systemError);
        if (!made.valid())
            error = QStringLiteral("cannot make %1: %2").arg(parentFolder.pathOf(name), SystemErrorText(systemError));
        return made;
    }
    if (!S_ISDIR(existing.st_mode)) {
        error = QStringLiteral("%1 is there and is no folder").arg(parentFolder.pathOf(name));
        return {};
    }
    OpenedFolder taken = OpenedFolder::open(parentFolder.pathOf(name), false, &systemError);
    if (!taken.isPrivate() || !MakeOwnerOnly(taken)) {
        error = QStringLiteral("%1 is there and is not ours alone").arg(parentFolder.pathOf(name));
        return {};
    }
    return taken;
}

QString WriteNewPrivateFile(const OpenedFolder& folder, const QString& name, const QByteArray& bytes, QString& error) {
    const int fd = folder.openEntry(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QStringLiteral("cannot make %1: %2").arg(folder.pathOf(name), SystemErrorText(errno));
        return {};
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += step;
    }
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written != bytes.size() || !closed) {
        error = QStringLiteral("cannot write %1: %2").arg(folder.pathOf(name), SystemErrorText(closed ? writeError : errno));
        ::unlinkat(folder.descriptor(), QFile::encodeName(name).constData(), 0);
        return {};
    }
    return folder.pathOf(name);
}
