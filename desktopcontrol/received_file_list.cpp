#include "desktopcontrol/received_file_list.h"

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/file_list_packets.h"
#include "desktopcontrol/remote_file_access.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/exception_text.h"

namespace {

QString StepPrefix(const QString& Step) { return QStringLiteral("[TTHReceiveFilesList.") + Step + QLatin1Char(']'); }

bool IsPC(const TReceivedFileList& List) { return List.device == QLatin1String("PC"); }

void ListFile(IDesktopControl& Control, const TReceivedFileList& List, const QStringList& Items) {
    if (Items.isEmpty())
        return;
    if (const auto viewer = Control.IViewer(List.idPeer))
        viewer->SetFileList(Items);
}

void UpdateFile(IDesktopControl& Control, const TReceivedFileList& List, const QStringList& Items) {
    if (Items.isEmpty())
        return;
    if (const auto viewer = Control.IViewer(List.idPeer))
        viewer->RemovedFiles(Items);
}

void DeleteFile(IDesktopControl& Control, const TReceivedFileList& List, const QStringList& Items,
                const QString& Step) {
    if (Items.isEmpty())
        return;
    const QString prefix = StepPrefix(Step);
    if (!PeerMayChangeFiles(Control.GetPeer(List.idPeer))) {
        Control.WriteLog(prefix + QStringLiteral(" refused: ") + List.idPeer +
                             QStringLiteral(" has no right to the files of this host"),
                         true, false);
        return;
    }
    const auto log = [&](const QString& line) { Control.WriteLog(line, false, false); };
    QStringList removed;
    for (const QString& item : Items) {
        if (item.isEmpty())
            continue;
        try {
            const TDeleteOutcome outcome = DeleteListItem(item, prefix + QStringLiteral(": "), log);
            if (outcome.Removed)
                removed.append(outcome.Name);
        } catch (...) {
            Control.WriteLog(prefix + QStringLiteral(" delete EX :") + item + QStringLiteral(" ") + CurrentExceptionText(), true,
                             false);
        }
    }
    // A PC peer is answered always, another only when something went.
    if (!IsPC(List) && removed.isEmpty())
        return;
    try {
        const QByteArray packet = IsPC(List) ? Control.MakePakToSendList(removed, QLatin1Char('D'))
                                             : Control.MakePakToSendList00(removed, QLatin1Char('D'));
        uint64_t channel = 0;
        Control.SecureSendPackToPeer(List.idPeer, IsPC(List) ? PkT_FileList : PkT_FileListOO, QString(), channel, false,
                                     packet, kSecureSendTimeoutMs);
    } catch (...) {
        Control.WriteLog(prefix + QStringLiteral(" SendFileListToPeer EX: ") + CurrentExceptionText(), true, false);
    }
}

void SendFile(IDesktopControl& Control, const TReceivedFileList& List, const QStringList& Items,
              const TFetchListRoute& Fetch) {
    if (Items.isEmpty()) {
        if (IsPC(List))
            Control.WriteLog(QStringLiteral("[TTHReceiveFilesList.SendFilePC] 0 Files to send "), false, false);
        return;
    }
    // The destination is read from the first item: a list without one fetches nothing.
    const QStringList fields = Items.first().split(QLatin1Char('|'));
    if (fields.size() < 3 || fields.at(2).isEmpty() || !Fetch)
        return;
    Fetch(Items);
}

}  // namespace

void HandleReceivedFileList(IDesktopControl& Control, const TReceivedFileList& List, const TFetchListRoute& Fetch) {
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
        case 'L': ListFile(Control, List, items); break;
        case 'R': DeleteFile(Control, List, items, step); break;
        case 'D': UpdateFile(Control, List, items); break;
        default: SendFile(Control, List, items, Fetch); break;
        }
    } catch (...) {
        Control.WriteLog(StepPrefix(step) + QStringLiteral(" EX: ") + CurrentExceptionText(), true, false);
    }
}
