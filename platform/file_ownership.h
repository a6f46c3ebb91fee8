#pragma once
// Owners of the files the program makes on behalf of a user. A process running as root (the
// service) creates files inside a user's own folders; those files must belong to that user, or
// the user's own instance can no longer write them.

#include <QString>

namespace FileOwnership {
// When this process runs as root and the folder holding `filePath` belongs to another user, makes
// that user and the folder's group the owners of the file. Neither the folder nor the file is
// reached through a symbolic link, and a file with more than one name (a hard link) is refused:
// the user owning the folder could otherwise hand root's own files to themselves. True when
// nothing had to change or the change succeeded.
bool GiveToFolderOwner(const QString& filePath);
// Gives `target` the owner, group and permission bits of `source` (a file replacing another keeps
// who may use it). Changing the owner needs root; without it only the permission bits are copied.
// Neither file is reached through a symbolic link; a target with more than one name is refused.
// True on success.
bool CopyOwnerAndMode(const QString& source, const QString& target);

// Creates a folder (its missing parents too) or an empty file as the user of that name when this
// process runs as root: made with that user's file-system identity on the calling thread only,
// so they belong to the user and the user's group from the first moment (no window in which
// another user could swap them) and the user's own rights decide where they may be made. Without
// root, or for this process's own user, they are made as this process. True when the folder
// exists afterwards or the file was made (an existing file is left as it is and counts as made).
// Any thread.
bool CreateFolderAsUser(const QString& folder, const QString& userName);
bool CreateFileAsUser(const QString& filePath, const QString& userName);
// The same for a file in a folder of another user: made as the folder's owner and group when this
// process is root (the owner need not have an account name), as this process otherwise.
bool CreateFileForFolderOwner(const QString& filePath);
}  // namespace FileOwnership
