#pragma once
// Whether this process may map a library file without running code another user slipped in:
// the file and every folder above it belong to this process's user or to root, and nobody else
// can write them. A folder others may write is accepted only when it is sticky and owned by root
// or this user (there only an entry's owner can rename or delete it, as in /tmp).

#include <QString>

// True when the library at Path (symbolic links resolved) is safe to load; otherwise false with
// Reason saying which file or folder failed and why. A missing file is not trusted. Any thread.
bool IsTrustedLibraryFile(const QString& Path, QString& Reason);
