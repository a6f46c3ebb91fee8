#pragma once
// The pass phrase of the program's databases. Each folder holding a database keeps a secret of its
// own beside it, made on first use and readable by the folder's owner alone (root for the
// machine-wide database, the user for the user's): the pass phrase is derived from it, so a
// database file copied to another machine or folder, or read by another user, is noise without
// that secret. Databases written by earlier versions used one fixed pass phrase for every file;
// TDBUser re-keys them when it first opens them.

#include <QByteArray>
#include <QString>

namespace DatabaseKey {
// The secret's file name inside the database's folder.
inline const QString SecretFileName = QStringLiteral("zandrex_remote_db.key");

// The pass phrase of the database in Folder (a separator may be left out). A missing secret is
// made: 32 random bytes, mode 0600, owned by the folder's owner (made as that owner when a root
// process makes it in a user's folder), put in place only when no other process put one there
// first. A secret is used only when it is a plain file with one name that belongs to the folder's
// owner, read without following a link; one that is not is replaced when this process owns the
// folder or is root. Empty, with Reason saying why, when no secret can be read or made (another
// user's folder, for a process that is not root). Any thread.
QByteArray forFolder(const QString& Folder, QString& Reason);

// The fixed pass phrase of the databases written by earlier versions.
QByteArray earlierFixedKey();
}  // namespace DatabaseKey
