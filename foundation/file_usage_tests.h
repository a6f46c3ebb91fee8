#pragma once
// Whether a file can be taken for a transfer, and its size. Paths are local or wire paths. The
// answers come from the sharing modes of the advisory lock layer (platform/advisory_file_lock.h).

#include <QString>
#include <cstdint>

// False when the file can be opened for reading while denying others write access; true when that
// open fails for any reason, a missing file included.
bool IsFileInUse(const QString& FileName);

// Opens the existing file for reading and writing, sharing nothing: true only when that fails
// with a sharing violation; a missing file gives false.
bool IsFileLocked(const QString& FileName);

// Whether another open holds the file, as the extraction of programs and libraries asks before it
// replaces one: true when the file cannot be opened for reading while sharing nothing (a missing
// file gives true, an empty path false). With AlsoTestReading, a file in use counts as in use only
// when GF_CanReadFile says it cannot be read either.
bool GF_IsFileInUse(const QString& Path, bool AlsoTestReading);

// True when the file is in use for reading: it cannot be opened for reading while sharing reading
// and writing, or a read of up to 65,535 bytes from its start fails. (The name is the one the
// program calls; the answer is "cannot read".)
bool GF_CanReadFile(const QString& Path);

// When the file exists: at most MaxSeconds times, while GF_IsFileInUse (with the reading test)
// reports it in use, waits one second on the replaceable clock. The caller goes on either way.
void GF_WaitWhileFileLocked(const QString& Path, int MaxSeconds);

// The file's size in bytes (0 for a folder); -1 when it cannot be read.
int64_t GetFileSizeByName(const QString& FileName);
