#pragma once
// Files a process writes for itself, and configuration it takes as its own, in folders other
// users may be able to write to. A name there may have been planted: a link to a file of the
// process's choosing, a file of another user, a second name of somebody's file. Both functions
// open without following a link and judge what they opened (never the name again). Any thread.

#include <QByteArray>
#include <QString>
#include <optional>

// Opens `path` for appending, creating it 0600. Refused (-1, `whyNot` set) when the name is a
// link, or names anything but a regular file of the running user with one name; a file of the
// user's that others may read is narrowed to 0600. The descriptor is close-on-exec; the caller
// owns it.
int OpenOwnFileForAppend(const QString& path, QString& whyNot);

// The whole content of `path`, when it is a regular file with one name, owned by root or the
// running user, that neither group nor others may write, and not larger than `maxBytes`. None
// (and `whyNot` set) otherwise; `whyNot` stays empty when the file is simply missing.
std::optional<QByteArray> ReadTrustedFile(const QString& path, qsizetype maxBytes, QString& whyNot);
