#include "platform/file_ownership.h"

#include "platform/user_account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens an existing entry without following a symbolic link at its last step and without
// blocking on a fifo; -1 when it cannot be opened (a link gives ELOOP).
int OpenNoFollow(int folder, const char* path, int flags) {
    return ::openat(folder, path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : FFd(fd) {}
    ~Descriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return FFd; }
    bool valid() const { return FFd >= 0; }

private:
    int FFd;
};

// A plain file with one name only: a second name could be a hard link to a file of someone else
// that the owner of the folder slipped in.
bool IsSingleNamedFile(const struct stat& facts) { return S_ISREG(facts.st_mode) && facts.st_nlink == 1; }

}  // namespace

namespace FileOwnership {

// Everything happens on descriptors: the folder and the file are each opened once, without
// following a link, and the owner given is that of the opened folder, so a link or another file
// put in place between a check and the change cannot receive it.
bool GiveToFolderOwner(const QString& filePath) {
    if (::geteuid() != 0)
        return true;
    const QFileInfo info(filePath);
    const Descriptor folder(OpenNoFollow(AT_FDCWD, QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    if (!folder.valid())
        return false;
    const Descriptor file(OpenNoFollow(folder.get(), QFile::encodeName(info.fileName()).constData(), O_RDONLY));
    struct stat folderFacts {};
    struct stat fileFacts {};
    if (!file.valid() || ::fstat(folder.get(), &folderFacts) != 0 || ::fstat(file.get(), &fileFacts) != 0)
        return false;
    if (folderFacts.st_uid == 0 || (fileFacts.st_uid == folderFacts.st_uid && fileFacts.st_gid == folderFacts.st_gid))
        return true;
    if (!IsSingleNamedFile(fileFacts)) {
        errno = EPERM;
        return false;
    }
    return ::fchown(file.get(), folderFacts.st_uid, folderFacts.st_gid) == 0;
}

bool CopyOwnerAndMode(const QString& source, const QString& target) {
    const Descriptor from(OpenNoFollow(AT_FDCWD, QFile::encodeName(source).constData(), O_RDONLY));
    const Descriptor to(OpenNoFollow(AT_FDCWD, QFile::encodeName(target).constData(), O_RDONLY));
    struct stat fromFacts {};
    struct stat toFacts {};
    if (!from.valid() || !to.valid() || ::fstat(from.get(), &fromFacts) != 0 || ::fstat(to.get(), &toFacts) != 0)
        return false;
    if (!IsSingleNamedFile(toFacts)) {
        errno = EPERM;
        return false;
    }
    if (::geteuid() == 0 && ::fchown(to.get(), fromFacts.st_uid, fromFacts.st_gid) != 0)
        return false;
    return ::fchmod(to.get(), fromFacts.st_mode & 07777) == 0;
}

}  // namespace FileOwnership

namespace {

// Takes the user's file-system identity on the calling thread for its lifetime (setfsuid is per
// thread, unlike setuid, which glibc applies to every thread of the process).
class ThreadFileSystemIdentity {
public:
    // Active only when asked to and the process is root (only root may take another identity).
    ThreadFileSystemIdentity(bool active, uid_t userId, gid_t groupId) : FActive(active && ::geteuid() == 0 && userId != 0) {
        if (!FActive)
            return;
        ::setfsgid(groupId);
        ::setfsuid(userId);
    }
    ~ThreadFileSystemIdentity() {
        if (!FActive)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    ThreadFileSystemIdentity(const ThreadFileSystemIdentity&) = delete;
    ThreadFileSystemIdentity& operator=(const ThreadFileSystemIdentity&) = delete;

private:
    bool FActive;
};

// Runs make() as the user of that name when this process is root (with the user's file-system
// identity on this thread), as this process otherwise; false for an unknown user.
template <typename Make>
bool MakeAsUser(const QString& userName, Make make) {
    const std::optional<UserAccount> account = FindUserAccount(userName);
    if (!account)
        return false;
    const ThreadFileSystemIdentity identity(true, account->userId, account->groupId);
    return make();
}

// Makes an empty file (an existing one is left as it is); false when it cannot be opened.
bool MakeFile(const QString& filePath) {
    const int descriptor = ::open(QFile::encodeName(filePath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

}  // namespace

namespace FileOwnership {

bool CreateFolderAsUser(const QString& folder, const QString& userName) {
    return MakeAsUser(userName, [&folder] {
        QByteArray path;
        for (const QString& part : QDir::cleanPath(QDir(folder).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += '/' + part.toLocal8Bit();
            if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        struct stat made {};
        return ::stat(path.constData(), &made) == 0 && S_ISDIR(made.st_mode);
    });
}

bool CreateFileAsUser(const QString& filePath, const QString& userName) {
    return MakeAsUser(userName, [&filePath] { return MakeFile(filePath); });
}

bool CreateFileForFolderOwner(const QString& filePath) {
    struct stat folder {};
    const bool known = ::stat(QFile::encodeName(QFileInfo(filePath).absolutePath()).constData(), &folder) == 0;
    const ThreadFileSystemIdentity identity(known, folder.st_uid, folder.st_gid);
    return MakeFile(filePath);
}

}  // namespace FileOwnership
