#include "apps/desktopviewer/local_file_drag.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList LocalFilesOfDrag(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            files << url.toLocalFile();
    return files;
}
