#pragma once
// The file operations a controller's file manager asks of its host, on local paths: what the
// platform's calls do there, without ever replacing what exists or following a link it was not
// named by.

#include <QString>

// The local path of a peer's path (WirePathToLocal); empty for one that names no place here (an
// unknown drive, a network or relative path) and for one holding a NUL, which the system would
// cut short into another path.
QString PeerPathToLocalPath(const QString& WirePath);

// Moves From to To, never replacing a To that exists (renameat2 with RENAME_NOREPLACE). Across
// file systems a regular file is copied to a new To and From removed once the copy is whole; a
// folder, or anything that is no regular file, is refused there. False when nothing was moved.
bool MoveWithoutReplacing(const QString& From, const QString& To);

// Removes the directory entry Path names when it is no folder (a link goes, never what it points
// to). False when there is none or it stays.
bool RemoveFileEntry(const QString& Path);

// A folder of that path exists (a link to one counts).
bool FolderExists(const QString& Path);
