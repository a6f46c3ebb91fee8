#include "apps/fileviewer/clipboard_fetch.h"

#include "foundation/wire_path.h"

using namespace FileViewerWords;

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
    const QString folder = WirePathToLocal(event.destination);
    if (completed && !folder.isEmpty() && !event.fileName.isEmpty())
        FArrived << (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + event.fileName;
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
