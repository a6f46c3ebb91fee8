#pragma once
// Plays the role of the Windows named file mappings that carry clipboard files between the
// program's processes ("Local\" + file identifier + "F" and + "C"): POSIX shared memory, named
// after the Windows name and kept apart between installations by the data root's instance tag.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/types.h>

class SharedMemorySection {
public:
    ~SharedMemorySection();
    SharedMemorySection(const SharedMemorySection&) = delete;
    SharedMemorySection& operator=(const SharedMemorySection&) = delete;

    // Every section lives in one folder all local users may write to (/dev/shm), so a name proves
    // nothing: a section is opened only when `owner` (by default the running user) owns it and no
    // one else may write to it; any other is refused with EPERM, as if it were not there.

    // Opens a section another process made and maps all of it for reading and writing; null when
    // there is none or it is refused (systemError tells why). Any thread.
    static std::unique_ptr<SharedMemorySection> openExisting(const QString& windowsName, int* systemError = nullptr,
                                                             std::optional<uid_t> owner = std::nullopt);
    // Copies up to `maxBytes` from the start of a section another process made, without mapping
    // it: a section its maker shrinks meanwhile gives fewer bytes, where reading a mapping past
    // the new end would end the program (SIGBUS). None when there is no such section or it is
    // refused. Any thread.
    static std::optional<QByteArray> readExisting(const QString& windowsName, int64_t maxBytes,
                                                  int* systemError = nullptr);
    // Makes a section of `size` bytes readable and writable by the running user only, or opens the
    // one of ours that exists under that name (keeping its size); `created` tells which. Null on
    // failure, or when the name is held by a section that is not ours. Any thread.
    static std::unique_ptr<SharedMemorySection> create(const QString& windowsName, int64_t size, bool* created = nullptr,
                                                       int* systemError = nullptr);
    // Removes the name; mappings already made stay valid until they go. Any thread.
    static bool unlink(const QString& windowsName);
    // The POSIX name used for a Windows name: "/zandrex-remote[-tag]-Local-<id>F".
    static QByteArray systemName(const QString& windowsName);

    uint8_t* data() const { return FData; }
    int64_t size() const { return FSize; }
    QString windowsName() const { return FName; }

private:
    SharedMemorySection(QString name, uint8_t* data, int64_t size) : FName(std::move(name)), FData(data), FSize(size) {}
    static std::unique_ptr<SharedMemorySection> mapDescriptor(const QString& windowsName, int fd, int* systemError);

    QString FName;
    uint8_t* FData = nullptr;
    int64_t FSize = 0;
};
