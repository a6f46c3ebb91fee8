#include "desktopcontrol/files/received_file_list.h"

#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/files/remote_file_access.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/exception_text.h"

namespace {

QString StepPrefix(const QString& Step) { return QStringLiteral("[TTHReceiveFilesList.") + Step + QLatin1Char(']'); }

bool IsPC(const TReceivedFileList& List) { return List.device == QLatin1String("PC"); }

void ListFile(const TFileListSession& Session, const TReceivedFileList& List, const QStringList& Items) {
    if (Items.isEmpty())
        return;
    if (const auto viewer = Session.Viewer(List.idPeer))
        viewer->SetFileList(Items);
}

void UpdateFile(const TFileListSession& Session, const TReceivedFileList& List, const QStringList& Items) {
    if (Items.isEmpty())
        return;
    if (const auto viewer = Session.Viewer(List.idPeer))
        viewer->RemovedFiles(Items);
}

void DeleteFile(const TFileListSession& Session, const TReceivedFileList& List, const QStringList& Items,
                const QString& Step) {
    if (Items.isEmpty())
        return;
    const QString prefix = StepPrefix(Step);
    if (!PeerMayChangeFiles(Session.Peer(List.idPeer))) {
        Session.Log(prefix + QStringLiteral(" refused: ") + List.idPeer +
                             QStringLiteral(" has no right to the files of this host"), true);
        return;
    }
    const auto log = [&](const QString& line) { Session.Log(line, false); };
    QStringList removed;
    for (const QString& item : Items) {
        if (item.isEmpty())
            continue;
        try {
            const TDeleteOutcome outcome = DeleteListItem(item, prefix + QStringLiteral(": "), log);
            if (outcome.Removed)
                removed.append(outcome.Name);
        } catch (...) {
            Session.Log(prefix + QStringLiteral(" delete EX :") + item + QStringLiteral(" ") + CurrentExceptionText(), true);
        }
    }
    // A PC peer is answered always, another only when something went.
    if (!IsPC(List) && removed.isEmpty())
        return;
    try {
        const QByteArray packet = IsPC(List) ? FileListPacketPC(removed, QLatin1Char('D'))
                                             : FileListPacketOO(removed, QLatin1Char('D'));
        Session.SendPacket(List.idPeer, IsPC(List) ? PkT_FileList : PkT_FileListOO, packet);
    } catch (...) {
        Session.Log(prefix + QStringLiteral(" SendFileListToPeer EX: ") + CurrentExceptionText(), true);
    }
}

void SendFile(const TFileListSession& Session, const TReceivedFileList& List, const QStringList& Items) {
    if (Items.isEmpty()) {
        if (IsPC(List))
            Session.Log(QStringLiteral("[TTHReceiveFilesList.SendFilePC] 0 Files to send "), false);
        return;
    }
    // The destination is read from the first item: a list without one fetches nothing.
    const QStringList fields = Items.first().split(QLatin1Char('|'));
    if (fields.size() < 3 || fields.at(2).isEmpty() || !Session.Fetch)
        return;
    Session.Fetch(List.idPeer, Items);
}

}  // namespace

void HandleReceivedFileList(const TFileListSession& Session, const TReceivedFileList& List) {
    if (!IsPC(List) && List.device != QLatin1String("MAC"))
        return;
    const QString suffix = IsPC(List) ? QStringLiteral("PC") : QStringLiteral("MAC");
    QString step;
    switch (List.TypeList.unicode()) {
    case 'L': step = QStringLiteral("ListFile"); break;
    case 'R': step = QStringLiteral("DeleteFile"); break;
    case 'D': step = QStringLiteral("UpdateFile"); break;
    case 'S': step = QStringLiteral("SendFile"); break;
    default: return;
    }
    step += suffix;
    try {
        const QStringList items = ReadFileListText(List.device, List.Data);
        switch (List.TypeList.unicode()) {
        case 'L': ListFile(Session, List, items); break;
        case 'R': DeleteFile(Session, List, items, step); break;
        case 'D': UpdateFile(Session, List, items); break;
        default: SendFile(Session, List, items); break;
        }
    } catch (...) {
        Session.Log(StepPrefix(step) + QStringLiteral(" EX: ") + CurrentExceptionText(), true);
    }
}
