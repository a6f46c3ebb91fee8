#include "apps/fileviewer/clipboard_fetch.h"

#include "foundation/wire_path.h"

#include <QDir>
#include <QFileInfo>

using namespace FileViewerWords;

namespace {

// Where a completed clipboard file is: the receiving side names it by its whole path (in a folder
// it made for it within its clipboard folder), or by a bare name within the destination. Only a
// plain file within the destination is placed.
QString ArrivedFile(const TransferEvent& event) {
    const QString folder = QDir::cleanPath(WirePathToLocal(event.destination));
    const QString whole = WirePathToLocal(event.namedPath);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || (event.fileName.isEmpty() && whole.isEmpty()))
        return {};
    const QString path =
        QDir::cleanPath(QDir::isAbsolutePath(whole) ? whole : folder + QLatin1Char('/') + event.fileName);
    const QFileInfo file(path);
    if (!path.startsWith(folder + QLatin1Char('/')) || file.isSymLink() || !file.isFile())
        return {};
    return path;
}

}  // namespace

QStringList ClipboardFetch::begin(const PrepareClipboardFiles& list) {
    stop();
    FPeer = list.peer;
    QStringList requests;
    for (const ClipboardFile& file : list.files) {
        if (file.type != QLatin1String("F") || file.idFile.isEmpty() || FPending.contains(file.idFile))
            continue;
        FPending.insert(file.idFile);
        requests << FetchClipboardFile(list.peer, file.wirePath(), file.size);
    }
    return requests;
}

std::optional<QStringList> ClipboardFetch::transferred(const TransferEvent& event) {
    if (!event.onClipboard || event.peer != FPeer || !FPending.contains(event.idFile))
        return std::nullopt;
    const bool completed = event.status == QLatin1String("COMPLETED");
    if (!completed && event.status != QLatin1String("ERROR") && event.status != QLatin1String("CANCELLED") &&
        event.status != QLatin1String("FILEINUSE"))
        return std::nullopt;
    FPending.remove(event.idFile);
    if (const QString arrived = completed ? ArrivedFile(event) : QString(); !arrived.isEmpty())
        FArrived << arrived;
    if (!FPending.isEmpty())
        return std::nullopt;
    QStringList arrived;
    arrived.swap(FArrived);
    FPeer.clear();
    if (arrived.isEmpty())
        return std::nullopt;
    return arrived;
}

void ClipboardFetch::stop() {
    FPeer.clear();
    FPending.clear();
    FArrived.clear();
}
