#pragma once
// The local files a drag carries: the file URLs of its data that name files or folders on this
// machine. Anything else (remote URLs, text, nothing at all) carries none. Main thread.

#include <QStringList>

class QMimeData;

QStringList LocalFilesOfDrag(const QMimeData* data);
