#include "platform/shared_memory_section.h"

#include "platform/data_roots.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(int* systemError, int value) {
    if (systemError)
        *systemError = value;
}

// Opens an existing section without following a link and keeps it only when `owner` owns it and
// neither group nor others may write to it; -1 otherwise, with errno set.
int openOwned(const QByteArray& name, int flags, uid_t owner) {
    const int fd = ::shm_open(name.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != owner || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace

QByteArray SharedMemorySection::systemName(const QString& windowsName) {
    QString name = windowsName;
    name.replace(QLatin1Char('\\'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString tag = DataRoots::instanceTag();
    return (QStringLiteral("/zandrex-remote") + (tag.isEmpty() ? QString() : QLatin1Char('-') + tag) + QLatin1Char('-') + name)
        .toUtf8();
}

std::unique_ptr<SharedMemorySection> SharedMemorySection::mapDescriptor(const QString& windowsName, int fd,
                                                                        int* systemError) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        setError(systemError, errno);
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<int64_t>(info.st_size);
    void* data = nullptr;
    if (size > 0) {
        data = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            setError(systemError, errno);
            ::close(fd);
            return nullptr;
        }
    }
    ::close(fd);  // the mapping keeps the section
    setError(systemError, 0);
    return std::unique_ptr<SharedMemorySection>(new SharedMemorySection(windowsName, static_cast<uint8_t*>(data), size));
}

std::unique_ptr<SharedMemorySection> SharedMemorySection::openExisting(const QString& windowsName, int* systemError,
                                                                       std::optional<uid_t> owner) {
    const int fd = openOwned(systemName(windowsName), O_RDWR, owner.value_or(::geteuid()));
    if (fd < 0) {
        setError(systemError, errno);
        return nullptr;
    }
    return mapDescriptor(windowsName, fd, systemError);
}

std::optional<QByteArray> SharedMemorySection::readExisting(const QString& windowsName, int64_t maxBytes,
                                                           int* systemError) {
    const int fd = openOwned(systemName(windowsName), O_RDONLY, ::geteuid());
    if (fd < 0) {
        setError(systemError, errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        setError(systemError, errno);
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(std::max<int64_t>(0, std::min<int64_t>(info.st_size, maxBytes))), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t step = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;  // shrunk meanwhile (or unreadable): what was read is all there is
        got += step;
    }
    ::close(fd);
    bytes.truncate(got);
    setError(systemError, 0);
    return bytes;
}

std::unique_ptr<SharedMemorySection> SharedMemorySection::create(const QString& windowsName, int64_t size, bool* created,
                                                                 int* systemError) {
    const QByteArray name = systemName(windowsName);
    bool made = true;
    int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = openOwned(name, O_RDWR, ::geteuid());
    }
    if (fd < 0) {
        setError(systemError, errno);
        return nullptr;
    }
    if (made && ::ftruncate(fd, off_t(size)) != 0) {
        setError(systemError, errno);
        ::close(fd);
        ::shm_unlink(name.constData());
        return nullptr;
    }
    if (created)
        *created = made;
    return mapDescriptor(windowsName, fd, systemError);
}

bool SharedMemorySection::unlink(const QString& windowsName) { return ::shm_unlink(systemName(windowsName).constData()) == 0; }

SharedMemorySection::~SharedMemorySection() {
    if (FData)
        ::munmap(FData, size_t(FSize));
}
