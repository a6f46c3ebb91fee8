#include "foundation/trusted_library_file.h"

#include "foundation/program_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool OwnedByUsOrRoot(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

// Empty when the entry described by info is acceptable; else why not.
QString Objection(const QString& Path, const struct stat& info, bool IsFolder) {
    if (!OwnedByUsOrRoot(info))
        return Path + QStringLiteral(" belongs to user id ") + QString::number(info.st_uid);
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!othersWrite)
        return QString();
    if (IsFolder && (info.st_mode & S_ISVTX) != 0)
        return QString();
    return Path + QStringLiteral(" can be written by other users");
}

QString Objection(const QString& Path, bool IsFolder) {
    struct stat info {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return Path + QStringLiteral(" cannot be examined");
    return Objection(Path, info, IsFolder);
}

// Empty when Folder and every folder above it pass; else the first objection.
QString FolderChainObjection(const QString& Folder) {
    QString reason;
    for (QDir folder(Folder); reason.isEmpty(); folder.cdUp()) {
        reason = Objection(folder.path(), true);
        if (folder.isRoot())
            break;
    }
    return reason;
}

// Empty when the opened file may be mapped; else why not.
QString DescriptorObjection(const QString& Path, int Descriptor) {
    struct stat info {};
    if (::fstat(Descriptor, &info) != 0)
        return Path + QStringLiteral(" cannot be examined");
    if (!S_ISREG(info.st_mode))
        return Path + QStringLiteral(" is not a plain file");
    return Objection(Path, info, false);
}

void* Refuse(const QString& Path, const QString& Why, QString& Reason) {
    Reason = Why;
    GF_WriteLog(QStringLiteral("[LoadTrustedLibrary] refused ") + Path + QStringLiteral(": ") + Why, true);
    return nullptr;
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
    if (Reason.isEmpty())
        Reason = FolderChainObjection(QFileInfo(canonical).absolutePath());
    return Reason.isEmpty();
}

void* LoadTrustedLibrary(const QString& Path, int Flags, QString& Reason) {
    Reason.clear();
    const QFileInfo info(Path);
    if (!info.isAbsolute())
        return Refuse(Path, Path + QStringLiteral(" is not an absolute path"), Reason);
    // Links above the file are resolved once; the folders so named are the ones judged, and only
    // their owners (root or this user) could change what the name leads to afterwards.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return Refuse(Path, info.absolutePath() + QStringLiteral(" does not exist"), Reason);
    const QString folderObjection = FolderChainObjection(folder);
    if (!folderObjection.isEmpty())
        return Refuse(Path, folderObjection, Reason);
    const QString file = QDir(folder).filePath(info.fileName());
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return Refuse(Path, file + (error == ELOOP ? QStringLiteral(" is a symbolic link") : QStringLiteral(" cannot be opened: ") +
                                                                                                  QString::fromLocal8Bit(std::strerror(error))),
                      Reason);
    }
    const QString fileObjection = DescriptorObjection(file, descriptor);
    if (!fileObjection.isEmpty()) {
        ::close(descriptor);
        return Refuse(Path, fileObjection, Reason);
    }
    // Every folder above the file is writable by root or this user alone, so nobody else can put
    // another file under this name between the check on the descriptor and the load; the name is
    // still compared with the descriptor just before the loader opens it. The loader gets the
    // file's own name (not its /proc/self/fd name) so that it finds the libraries beside it and
    // reports where it mapped it from.
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(QFile::encodeName(file).constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(descriptor);
        return Refuse(Path, file + QStringLiteral(" changed while it was examined"), Reason);
    }
    dlerror();
    void* handle = ::dlopen(QFile::encodeName(file).constData(), Flags);
    if (!handle) {
        const char* message = dlerror();
        Reason = message ? QString::fromLocal8Bit(message) : QStringLiteral("the loader refused ") + file;
    }
    ::close(descriptor);
    return handle;
}
