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

namespace FileOwnership {

bool GiveToFolderOwner(const QString& filePath) {
    if (::geteuid() != 0)
        return true;
    struct stat folder {};
    struct stat file {};
    const QByteArray folderPath = QFileInfo(filePath).absolutePath().toLocal8Bit();
    const QByteArray path = filePath.toLocal8Bit();
    if (::stat(folderPath.constData(), &folder) != 0 || ::stat(path.constData(), &file) != 0)
        return false;
    if (folder.st_uid == 0 || (file.st_uid == folder.st_uid && file.st_gid == folder.st_gid))
        return true;
    return ::chown(path.constData(), folder.st_uid, folder.st_gid) == 0;
}

bool CopyOwnerAndMode(const QString& source, const QString& target) {
    struct stat from {};
    const QByteArray targetPath = target.toLocal8Bit();
    if (::stat(source.toLocal8Bit().constData(), &from) != 0)
        return false;
    if (::geteuid() == 0 && ::chown(targetPath.constData(), from.st_uid, from.st_gid) != 0)
        return false;
    return ::chmod(targetPath.constData(), from.st_mode & 07777) == 0;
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
