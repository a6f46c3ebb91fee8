#pragma once
// Whether a file lies on a network file system (NFS, CIFS/SMB): this system's form of a program
// started from a network share, which the start-up treats like a path beginning with two
// backslashes.

#include <QByteArray>
#include <QString>

namespace NetworkFileSystem {
// The longest mount table read; a real one is far smaller.
inline constexpr qint64 kMaxMountTableBytes = 4 * 1024 * 1024;

// True when the deepest mount holding `absolutePath`, by the text of a mount table in the format
// of /proc/self/mountinfo, is a network share.
bool IsOnNetworkMount(const QString& absolutePath, const QByteArray& mountInfo);
// The same against this process's mount table; false when it cannot be read.
bool IsOnNetworkMount(const QString& absolutePath);
// Reads the mount table from this file instead of /proc/self/mountinfo (an empty name brings
// that back), so that a test can show a network mount. Any thread.
void setMountTableFileForTests(const QString& fileName);
}  // namespace NetworkFileSystem
