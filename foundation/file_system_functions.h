#pragma once
// File operations of the process unit that other units share.

#include <QString>

// Deletes a file through the file-sharing layer; when the deletion is refused and the file is
// read-only, makes it writable and deletes again. A file another process holds without sharing
// delete stays, and the result is false. The result is that of the last deletion. Any thread.
bool FS_DeleteFileForced(const QString& FileName);
