#include "platform/opened_folder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Links followed while one path is opened, as the kernel allows.
constexpr int kMaxLinks = 40;

std::atomic<bool> gNoOpenat2{false};  // the kernel answered ENOSYS once: never asked again

void setError(int* systemError, int value) {
    if (systemError)
        *systemError = value;
}

// Closes every descriptor of a walk but the one it returns.
class DescriptorStack {
public:
    ~DescriptorStack() {
        for (const int fd : FFds)
            ::close(fd);
    }
    bool empty() const { return FFds.empty(); }
    int top() const { return FFds.back(); }
    size_t size() const { return FFds.size(); }
    void push(int fd) { FFds.push_back(fd); }
    void pop() {
        ::close(FFds.back());
        FFds.pop_back();
    }
    int release() {
        const int fd = FFds.back();
        FFds.pop_back();
        return fd;
    }

private:
    std::vector<int> FFds;
};

bool trustedLinkOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

QStringList componentsOf(const QByteArray& path) {
    return QFile::decodeName(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

OpenedFolder::~OpenedFolder() {
    if (FFd >= 0)
        ::close(FFd);
}

OpenedFolder::OpenedFolder(OpenedFolder&& other) noexcept : FFd(other.FFd), FPath(std::move(other.FPath)) {
    other.FFd = -1;
}

OpenedFolder& OpenedFolder::operator=(OpenedFolder&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = other.FFd;
        FPath = std::move(other.FPath);
        other.FFd = -1;
    }
    return *this;
}

bool OpenedFolder::isSingleName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString OpenedFolder::pathOf(const QString& name) const {
    return FPath.endsWith(QLatin1Char('/')) ? FPath + name : FPath + QLatin1Char('/') + name;
}

// Walks the path one component at a time from "/", every step opened without following a link;
// a link of a trusted owner is read and its target walked in its place.
OpenedFolder OpenedFolder::open(const QString& path, bool create, int* systemError) {
    if (!QDir::isAbsolutePath(path)) {
        setError(systemError, EINVAL);
        return {};
    }
    DescriptorStack walk;
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        setError(systemError, errno);
        return {};
    }
    walk.push(root);
    // ".." is taken as the kernel takes it: the parent of the folder reached, links resolved.
    QStringList todo = componentsOf(QFile::encodeName(path));
    int links = 0;
    while (!todo.isEmpty()) {
        const QString component = todo.takeFirst();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (walk.size() > 1)
                walk.pop();
            continue;
        }
        const QByteArray name = QFile::encodeName(component);
        int fd = ::openat(walk.top(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(walk.top(), name.constData(), 0755) != 0 && errno != EEXIST) {
                setError(systemError, errno);
                return {};
            }
            fd = ::openat(walk.top(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            setError(systemError, errno);
            return {};
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            setError(systemError, errno);
            ::close(fd);
            return {};
        }
        if (S_ISDIR(info.st_mode)) {
            walk.push(fd);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            ::close(fd);
            setError(systemError, ENOTDIR);
            return {};
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(fd, "", target.data(), size_t(target.size()));
        ::close(fd);
        if (++links > kMaxLinks || !trustedLinkOwner(info.st_uid) || length <= 0 || length >= target.size()) {
            setError(systemError, ELOOP);
            return {};
        }
        target.truncate(length);
        if (target.startsWith('/')) {
            while (walk.size() > 1)
                walk.pop();
        }
        todo = componentsOf(target) + todo;
    }
    setError(systemError, 0);
    return OpenedFolder(walk.release(), path);
}

OpenedFolder OpenedFolder::makeFolder(const QString& name, mode_t mode, int* systemError) const {
    const QByteArray native = QFile::encodeName(name);
    if (!valid() || !isSingleName(name)) {
        setError(systemError, EINVAL);
        return {};
    }
    if (::mkdirat(FFd, native.constData(), mode) != 0) {
        setError(systemError, errno);
        return {};
    }
    const int fd = ::openat(FFd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fchmod(fd, mode) != 0) {  // exactly the mode asked, whatever the umask
        setError(systemError, errno);
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    setError(systemError, 0);
    return OpenedFolder(fd, pathOf(name));
}

bool OpenedFolder::isPrivate() const {
    struct stat info {};
    return valid() && ::fstat(FFd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OpenedFolder::entryInfo(const QString& name, struct stat& info) const {
    return valid() && isSingleName(name) &&
           ::fstatat(FFd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int OpenedFolder::openEntry(const QString& name, int flags, mode_t mode) const {
    if (!valid() || !isSingleName(name)) {
        errno = EINVAL;
        return -1;
    }
    const QByteArray native = QFile::encodeName(name);
    flags |= O_CLOEXEC;
    if (!gNoOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = uint64_t(flags);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, FFd, native.constData(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS)
            return int(fd);
        gNoOpenat2.store(true, std::memory_order_relaxed);
    }
    // Older kernels: a single name cannot climb out, and O_NOFOLLOW refuses a link under it.
    return ::openat(FFd, native.constData(), flags | O_NOFOLLOW, mode);
}
