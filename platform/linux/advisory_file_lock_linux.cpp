#include "platform/advisory_file_lock.h"

#include "platform/linux/close_watch.h"
#include "platform/opened_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The sharing modes of an open are shared locks on single bytes at this offset and after it.
// Data never lives there, and the bytes stay clear of the ranges databases lock for themselves.
constexpr off_t kMarkerBase = 0x7FFFFFFF00000000LL;

enum Marker : off_t { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3, DeniesDelete = 4, MarkerCount = 5 };

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Where a file is: a path (links on it followed as by open(2)), or a single name in a folder held
// open (a link under it never followed).
struct Place {
    const OpenedFolder* folder = nullptr;
    QByteArray name;  // the path, or the name in the folder
    QString shown;    // for the file's name as Qt reports it

    int dir() const { return folder ? folder->descriptor() : AT_FDCWD; }
    bool usable() const {
        return !name.isEmpty() && (!folder || (folder->valid() && OpenedFolder::isSingleName(QFile::decodeName(name))));
    }
    int openAs(int flags, mode_t mode = 0) const {
        return folder ? folder->openEntry(QFile::decodeName(name), flags, mode) : ::open(name.constData(), flags, mode);
    }
    bool entryInfo(struct stat& info) const { return ::fstatat(dir(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0; }
    // The same place under another name beside it.
    Place beside(const QByteArray& suffix) const { return {folder, name + suffix, shown + QString::fromLatin1(suffix)}; }
};

Place pathPlace(const QString& path) { return {nullptr, nativePath(path), path}; }
Place folderPlace(const OpenedFolder& folder, const QString& name) { return {&folder, nativePath(name), folder.pathOf(name)}; }

// Qt forgets the name of a file opened from a descriptor; callers log and move by that name.
class NamedSharedFile final : public QFile {
public:
    explicit NamedSharedFile(const QString& name) : FName(name) {}
    QString fileName() const override { return FName; }

private:
    const QString FName;
};

bool announce(int fd, Marker marker) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkerBase + marker;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void withdrawAll(int fd) {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkerBase;
    lock.l_len = MarkerCount;
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// True when an open other than the one behind fd holds the marker.
bool othersHold(int fd, Marker marker) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kMarkerBase + marker;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

bool has(uint8_t set, uint8_t flag) { return (set & flag) != 0; }

bool clashes(int fd, FileAccess access, uint8_t share) {
    const auto bits = static_cast<uint8_t>(access);
    return (has(bits, uint8_t(FileAccess::Read)) && othersHold(fd, DeniesRead)) ||
           (has(bits, uint8_t(FileAccess::Write)) && othersHold(fd, DeniesWrite)) ||
           (!has(share, ShareRead) && othersHold(fd, HasRead)) ||
           (!has(share, ShareWrite) && othersHold(fd, HasWrite));
}

void announceModes(int fd, FileAccess access, uint8_t share) {
    const auto bits = static_cast<uint8_t>(access);
    if (has(bits, uint8_t(FileAccess::Read)))
        announce(fd, HasRead);
    if (has(bits, uint8_t(FileAccess::Write)))
        announce(fd, HasWrite);
    if (!has(share, ShareRead))
        announce(fd, DeniesRead);
    if (!has(share, ShareWrite))
        announce(fd, DeniesWrite);
    if (!has(share, ShareDelete))
        announce(fd, DeniesDelete);
}

// Announce first, then look: of two clashing opens racing each other at least one sees the
// other. When both see each other, both step back and try again after a short random pause.
bool acquireSharing(int fd, FileAccess access, uint8_t share) {
    static thread_local std::minstd_rand jitter(static_cast<unsigned>(::getpid()) ^
                                                static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    for (int attempt = 0; attempt < 3; ++attempt) {
        announceModes(fd, access, share);
        if (!clashes(fd, access, share))
            return true;
        withdrawAll(fd);
        // Only a pause that breaks the tie, not a wait for an event: a withdrawal is reported
        // nowhere (no close goes with it), and no blocking lock can order the two opens instead.
        // An exclusive record lock needs a descriptor open for writing, which a reader's is not;
        // flock would meet the program's own flock on the same file (InterprocessPathLock) and
        // has no time limit.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 800));
    }
    return false;
}

FileOpenError errorOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileOpenError::NotFound;
    case EEXIST:
        return FileOpenError::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case ELOOP:  // a link where none may be followed
        return FileOpenError::AccessDenied;
    case EISDIR:
        return FileOpenError::IsFolder;
    default:
        return FileOpenError::Other;
    }
}

SharedFileOpen failure(FileOpenError error, int systemError) {
    SharedFileOpen result;
    result.error = error;
    result.systemError = systemError;
    return result;
}

int openFlags(FileAccess access, FileCreation creation) {
    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : O_RDWR;
    switch (creation) {
    case FileCreation::OpenExisting:
        break;
    case FileCreation::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case FileCreation::OpenAlways:
    case FileCreation::CreateAlways:
        flags |= O_CREAT;
        break;
    }
    return flags;
}

QIODevice::OpenMode qtMode(FileAccess access) {
    switch (access) {
    case FileAccess::Read:
        return QIODevice::ReadOnly;
    case FileAccess::Write:
        return QIODevice::WriteOnly;
    case FileAccess::ReadWrite:
        break;
    }
    return QIODevice::ReadWrite;
}

// Whether an open without ShareDelete holds the regular file at `path`. A file we cannot open for
// reading cannot be probed; it then counts as free.
bool heldAgainstDelete(const Place& place) {
    const int fd = place.openAs(O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = othersHold(fd, DeniesDelete);
    ::close(fd);
    return held;
}

bool copyContent(const Place& from, const Place& to, int* systemError) {
    struct stat info {};
    const int in = from.openAs(O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::fstat(in, &info) != 0) {
        *systemError = errno;
        if (in >= 0)
            ::close(in);
        return false;
    }
    const int out = to.openAs(O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        *systemError = errno;
        ::close(in);
        return false;
    }
    std::array<char, 1 << 20> buffer;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (!ok)
        *systemError = errno;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out, times);
    ::close(in);
    if (::close(out) != 0 && ok) {
        *systemError = errno;
        ok = false;
    }
    if (!ok)
        ::unlinkat(to.dir(), to.name.constData(), 0);
    return ok;
}

SharedFileOpen openPlace(const Place& place, FileAccess access, uint8_t share, FileCreation creation) {
    if (!place.usable())
        return failure(FileOpenError::NotFound, ENOENT);
    const int fd = place.openAs(openFlags(access, creation), 0666);
    if (fd < 0)
        return failure(errorOfErrno(errno), errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        return S_ISDIR(info.st_mode) ? failure(FileOpenError::IsFolder, EISDIR) : failure(FileOpenError::Other, error);
    }
    if (!acquireSharing(fd, access, share)) {
        ::close(fd);
        return failure(FileOpenError::SharingViolation, EBUSY);
    }
    if (creation == FileCreation::CreateAlways && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(errorOfErrno(error), error);
    }
    SharedFileOpen result;
    result.file = std::make_unique<NamedSharedFile>(place.shown);
    if (!result.file->open(fd, qtMode(access), QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(FileOpenError::Other, EIO);
    }
    return result;
}

FileOpenError removePlace(const Place& place, int* systemError) {
    int ignored = 0;
    int& error = systemError ? *systemError : ignored;
    error = 0;
    struct stat info {};
    if (!place.usable() || !place.entryInfo(info)) {
        error = !place.usable() ? ENOENT : errno;
        return errorOfErrno(error);
    }
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return FileOpenError::IsFolder;
    }
    if (S_ISREG(info.st_mode) && heldAgainstDelete(place)) {
        error = EBUSY;
        return FileOpenError::SharingViolation;
    }
    if (::unlinkat(place.dir(), place.name.constData(), 0) != 0) {
        error = errno;
        return errorOfErrno(error);
    }
    return FileOpenError::None;
}

FileOpenError movePlace(const Place& source, const Place& target, bool replaceExisting, int* systemError) {
    int ignored = 0;
    int& error = systemError ? *systemError : ignored;
    error = 0;
    struct stat sourceInfo {};
    errno = 0;
    if (!source.usable() || !target.usable() || !source.entryInfo(sourceInfo)) {
        error = errno ? errno : ENOENT;
        return errorOfErrno(error);
    }
    if (S_ISREG(sourceInfo.st_mode) && heldAgainstDelete(source)) {
        error = EBUSY;
        return FileOpenError::SharingViolation;
    }
    struct stat targetInfo {};
    if (target.entryInfo(targetInfo)) {
        if (!replaceExisting) {
            error = EEXIST;
            return FileOpenError::AlreadyExists;
        }
        if (S_ISDIR(targetInfo.st_mode)) {
            error = EISDIR;
            return FileOpenError::AccessDenied;
        }
        if (S_ISREG(targetInfo.st_mode) && heldAgainstDelete(target)) {
            error = EBUSY;
            return FileOpenError::SharingViolation;
        }
    }
    const unsigned flags = replaceExisting ? 0 : RENAME_NOREPLACE;
    if (::renameat2(source.dir(), source.name.constData(), target.dir(), target.name.constData(), flags) == 0)
        return FileOpenError::None;
    if (errno != EXDEV) {
        error = errno;
        return errorOfErrno(error);
    }
    // Across file systems: copy beside the destination, put the copy in place, drop the source.
    const Place partial = target.beside(".zr-moving");
    if (!copyContent(source, partial, &error))
        return errorOfErrno(error);
    if (::renameat2(partial.dir(), partial.name.constData(), target.dir(), target.name.constData(), flags) != 0) {
        error = errno;
        ::unlinkat(partial.dir(), partial.name.constData(), 0);
        return errorOfErrno(error);
    }
    ::unlinkat(source.dir(), source.name.constData(), 0);
    return FileOpenError::None;
}

// What may release a file's modes, seen on its folder: a close of one of its opens (the modes are
// locks of the open, which the kernel drops when the open's last descriptor goes, and reports as a
// close), or the name being deleted, moved or made anew.
constexpr uint32_t kEntryChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// An open of the file that announces nothing, held through a wait: it only asks about the others'
// modes. A new one is opened only when the folder's entries changed, as its own close is reported
// like a holder's.
class ModeProbe {
public:
    explicit ModeProbe(const Place& place) : FPlace(place) { reopen(); }
    ~ModeProbe() { closeFd(); }
    ModeProbe(const ModeProbe&) = delete;
    ModeProbe& operator=(const ModeProbe&) = delete;

    void reopen() {
        closeFd();
        struct stat info {};
        FFd = FPlace.openAs(O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (FFd >= 0 && (::fstat(FFd, &info) != 0 || !S_ISREG(info.st_mode)))
            closeFd();
    }
    // Nothing probed counts as free: no such regular file, or one this process cannot read.
    bool held(FileAccess access, uint8_t share) const { return FFd >= 0 && clashes(FFd, access, share); }

private:
    void closeFd() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    const Place& FPlace;
    int FFd = -1;
};

bool waitUntilFree(const OpenedFolder& folder, const Place& place, FileAccess access, uint8_t share,
                   std::chrono::milliseconds limit) {
    if (!place.usable())
        return true;
    const CloseWatch watch(folder.descriptor(), kEntryChanges | IN_ONLYDIR);  // before the first probe: a close after it is not missed
    ModeProbe probe(place);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Without a watch (the user's inotify limits reached) nothing would tell of a release: the first
    // probe answers.
    while (probe.held(access, share) && watch.valid()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0))
            return false;
        if (watch.waitFor(left) & kEntryChanges)
            probe.reopen();
    }
    return !probe.held(access, share);
}

}  // namespace

namespace AdvisoryFileLock {

bool waitUntilFreeIn(const OpenedFolder& folder, const QString& name, FileAccess access, uint8_t share,
                     std::chrono::milliseconds limit) {
    return waitUntilFree(folder, folderPlace(folder, name), access, share, limit);
}

SharedFileOpen open(const QString& path, FileAccess access, uint8_t share, FileCreation creation) {
    return openPlace(pathPlace(path), access, share, creation);
}

SharedFileOpen openIn(const OpenedFolder& folder, const QString& name, FileAccess access, uint8_t share,
                      FileCreation creation) {
    return openPlace(folderPlace(folder, name), access, share, creation);
}

FileOpenError remove(const QString& path, int* systemError) { return removePlace(pathPlace(path), systemError); }

FileOpenError removeIn(const OpenedFolder& folder, const QString& name, int* systemError) {
    return removePlace(folderPlace(folder, name), systemError);
}

FileOpenError move(const QString& from, const QString& to, bool replaceExisting, int* systemError) {
    return movePlace(pathPlace(from), pathPlace(to), replaceExisting, systemError);
}

FileOpenError moveIn(const OpenedFolder& fromFolder, const QString& fromName, const OpenedFolder& toFolder,
                     const QString& toName, bool replaceExisting, int* systemError) {
    return movePlace(folderPlace(fromFolder, fromName), folderPlace(toFolder, toName), replaceExisting, systemError);
}

QString errorText(FileOpenError error, int systemError) {
    QString text;
    switch (error) {
    case FileOpenError::None:
        return QStringLiteral("no error");
    case FileOpenError::NotFound:
        text = QStringLiteral("file not found");
        break;
    case FileOpenError::AlreadyExists:
        text = QStringLiteral("file already exists");
        break;
    case FileOpenError::SharingViolation:
        return QStringLiteral("the file is being used by another process");
    case FileOpenError::AccessDenied:
        text = QStringLiteral("access denied");
        break;
    case FileOpenError::IsFolder:
        text = QStringLiteral("the path is a folder");
        break;
    case FileOpenError::Other:
        text = QStringLiteral("file error");
        break;
    }
    if (systemError != 0)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(systemError)) + QLatin1Char(')');
    return text;
}

}  // namespace AdvisoryFileLock
