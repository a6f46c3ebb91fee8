#pragma once
// The program log folder's clean-up at window creation (ClearOldLog).

#include <QDateTime>
#include <QString>

// Deletes every entry of Folder whose last write lies more than 7 whole days before Now. A
// subfolder stays; a link is removed as itself, never followed; a failed removal is not
// reported. Nothing happens when the folder does not exist. Any thread.
void ClearOldLog(const QString& Folder, const QDateTime& Now);
