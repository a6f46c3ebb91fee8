#pragma once
// Access lists of folders in the folder-rights tests: opening a folder to everyone as the Windows
// program's data folders were, and telling whether anything beyond the mode bits is left. The
// test links libacl itself.

#include <QFile>
#include <QString>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

// Mode 0777 and a default access list giving everyone everything on what is made inside later.
inline bool OpenFolderToEveryone(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    acl_t acl = ::acl_from_text("u::rwx,g::rwx,o::rwx");
    const bool done = acl && ::chmod(path.constData(), 0777) == 0 && ::acl_set_file(path.constData(), ACL_TYPE_DEFAULT, acl) == 0;
    if (acl)
        ::acl_free(acl);
    return done;
}

// The folder carries a default access list or access entries beyond its mode bits.
inline bool HasExtendedAcl(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    acl_t defaults = ::acl_get_file(path.constData(), ACL_TYPE_DEFAULT);
    acl_entry_t entry;
    const bool hasDefault = defaults && ::acl_get_entry(defaults, ACL_FIRST_ENTRY, &entry) == 1;
    if (defaults)
        ::acl_free(defaults);
    return hasDefault || ::acl_extended_file(path.constData()) == 1;
}
