#pragma once
// A folder of this user alone for what a program leaves on disk in a temporary folder others may
// write in (the desktop viewer's received documents, the printed documents handed to a user). Its
// name can be guessed: one already there is taken only when it is a folder of this user that
// nobody else may write in, never through a link, and what is written in it is new and readable
// by this user alone. Any thread.

#include "platform/opened_folder.h"

#include <QByteArray>
#include <QString>

// Makes the folder `name` in `parent` (0700), or takes it when it already is a folder of this
// user that nobody else may write in (made 0700 then). Invalid, with the reason in `error`,
// otherwise.
OpenedFolder PreparePrivateFolder(const QString& parent, const QString& name, QString& error);

// Writes `bytes` as the new file `name` (0600) in `folder`: never over an existing name or through
// a link there. Its path, or empty with the reason in `error`; a file cut short is removed.
QString WriteNewPrivateFile(const OpenedFolder& folder, const QString& name, const QByteArray& bytes, QString& error);
// The same with what can be read from `source` (a descriptor, read to its end, not closed).
QString CopyToNewPrivateFile(const OpenedFolder& folder, const QString& name, int source, QString& error);
