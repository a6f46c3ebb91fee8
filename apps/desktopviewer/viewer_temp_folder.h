#pragma once
// The desktop viewer's own folder for what a session leaves on disk (the documents the host
// printed, its logs when asked). It lies in a temporary folder others may write in, under a name
// with the viewer's process id that anyone can guess: one already there is taken only when it is
// a folder of this user alone, never through a link, and what is written in it is new and
// readable by this user alone.

#include "platform/opened_folder.h"

#include <QByteArray>
#include <QString>

// Makes the folder `name` in `parent` (0700), or takes it when it already is a folder of this
// user that nobody else may write in (made 0700 then). Invalid, with the reason in `error`,
// otherwise.
OpenedFolder PrepareViewerTempFolder(const QString& parent, const QString& name, QString& error);

// Writes `bytes` as the new file `name` (0600) in `folder`: never over an existing name or through
// a link there. Its path, or empty with the reason in `error`; a file cut short is removed.
QString WriteNewPrivateFile(const OpenedFolder& folder, const QString& name, const QByteArray& bytes, QString& error);
