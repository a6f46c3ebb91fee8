#include "platform/owned_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What is wrong with the opened file for a process that takes it as its own; empty when nothing.
QString Objection(const struct stat& info, bool rootMayOwn) {
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    const uid_t self = ::geteuid();
    if (info.st_uid != self && !(rootMayOwn && info.st_uid == 0))
        return QStringLiteral("owned by uid %1, not by uid %2").arg(info.st_uid).arg(self);
    // A second name is somebody else's file linked here, or ours linked where it should not be.
    if (info.st_nlink != 1)
        return QStringLiteral("has %1 names").arg(info.st_nlink);
    return {};
}

// -1 with `whyNot` set, or with it empty when nothing has that name.
int OpenNoFollow(const QString& path, int flags, QString& whyNot) {
    // O_NONBLOCK: a FIFO planted under the name must not hold the open.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    const int error = errno;
    if (descriptor >= 0 || error == ENOENT)
        whyNot.clear();
    else if (error == ELOOP)
        whyNot = path + QStringLiteral(" is a symbolic link");
    else
        whyNot = path + QStringLiteral(": ") + SystemError(error);
    return descriptor;
}

}  // namespace

int OpenOwnFileForAppend(const QString& path, QString& whyNot) {
    const int descriptor = OpenNoFollow(path, O_WRONLY | O_APPEND | O_CREAT, whyNot);
    if (descriptor < 0) {
        if (whyNot.isEmpty())
            whyNot = path + QStringLiteral(": its folder is missing");
        return -1;
    }
    struct stat info{};
    QString objection = ::fstat(descriptor, &info) != 0 ? SystemError(errno) : Objection(info, false);
    if (objection.isEmpty() && (info.st_mode & 077) != 0 && ::fchmod(descriptor, 0600) != 0)
        objection = QStringLiteral("cannot be made private: ") + SystemError(errno);
    if (objection.isEmpty())
        objection = ::fcntl(descriptor, F_SETFL, O_WRONLY | O_APPEND) == 0 ? QString() : SystemError(errno);
    if (!objection.isEmpty()) {
        ::close(descriptor);
        whyNot = path + u' ' + objection;
        return -1;
    }
    return descriptor;
}

std::optional<QByteArray> ReadTrustedFile(const QString& path, qsizetype maxBytes, QString& whyNot) {
    const int descriptor = OpenNoFollow(path, O_RDONLY, whyNot);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info{};
    QString objection = ::fstat(descriptor, &info) != 0 ? SystemError(errno) : Objection(info, true);
    if (objection.isEmpty() && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        objection = QStringLiteral("may be written by others (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (objection.isEmpty() && info.st_size > maxBytes)
        objection = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    QByteArray content;
    if (objection.isEmpty()) {
        content.resize(qsizetype(info.st_size));
        qsizetype read = 0;
        while (read < content.size()) {
            const ssize_t got = ::read(descriptor, content.data() + read, size_t(content.size() - read));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            read += got;
        }
        content.truncate(read);
    }
    ::close(descriptor);
    if (!objection.isEmpty()) {
        whyNot = path + u' ' + objection;
        return std::nullopt;
    }
    return content;
}
