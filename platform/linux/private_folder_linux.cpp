#include "platform/private_folder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString PrivateFolderErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The folder held is reached by its descriptor (which may allow no change of its own), never by
// its path again.
bool MakeOwnerOnly(const OpenedFolder& folder) {
    return ::chmod(("/proc/self/fd/" + QByteArray::number(folder.descriptor())).constData(), 0700) == 0;
}

bool WriteWhole(int fd, const char* bytes, size_t size) {
    size_t written = 0;
    while (written < size) {
        const ssize_t step = ::write(fd, bytes + written, size - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += size_t(step);
    }
    return true;
}

// `fill` writes the content into the new file's descriptor; false (errno set) when it failed.
QString MakeNewPrivateFile(const OpenedFolder& folder, const QString& name, const std::function<bool(int fd)>& fill,
                           QString& error) {
    const int fd = folder.openEntry(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QStringLiteral("cannot make %1: %2").arg(folder.pathOf(name), PrivateFolderErrorText(errno));
        return {};
    }
    const bool filled = fill(fd);
    const int fillError = errno;
    const bool closed = ::close(fd) == 0;
    if (!filled || !closed) {
        error = QStringLiteral("cannot write %1: %2").arg(folder.pathOf(name), PrivateFolderErrorText(closed ? fillError : errno));
        ::unlinkat(folder.descriptor(), QFile::encodeName(name).constData(), 0);
        return {};
    }
    return folder.pathOf(name);
}

}  // namespace

OpenedFolder PreparePrivateFolder(const QString& parent, const QString& name, QString& error) {
    int systemError = 0;
    const OpenedFolder parentFolder = OpenedFolder::open(parent, true, &systemError);
    if (!parentFolder.valid()) {
        error = QStringLiteral("cannot open %1: %2").arg(parent, PrivateFolderErrorText(systemError));
        return {};
    }
    struct stat existing {};
    if (!parentFolder.entryInfo(name, existing)) {
        OpenedFolder made = parentFolder.makeFolder(name, 0700, &systemError);
        if (!made.valid())
            error = QStringLiteral("cannot make %1: %2").arg(parentFolder.pathOf(name), PrivateFolderErrorText(systemError));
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
    return MakeNewPrivateFile(
        folder, name, [&bytes](int fd) { return WriteWhole(fd, bytes.constData(), size_t(bytes.size())); }, error);
}

QString CopyToNewPrivateFile(const OpenedFolder& folder, const QString& name, int source, QString& error) {
    return MakeNewPrivateFile(
        folder, name,
        [source](int fd) {
            char block[64 * 1024];
            for (;;) {
                const ssize_t got = ::read(source, block, sizeof block);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return false;
                if (got == 0)
                    return true;
                if (!WriteWhole(fd, block, size_t(got)))
                    return false;
            }
        },
        error);
}
