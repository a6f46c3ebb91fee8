// The file lists a peer sends (received_file_list.h): each packet handed to a task of the
// component, off the thread that delivered it, a few tasks per peer at a time and a bounded number
// of lists waiting (file_list_task_queue.h); a sender without an id is ignored. Lists of files to
// fetch end in the file transfer's dispatcher, which reads them once for both forms.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/received_file_list.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_interface.h"

void TZRTCDesktopControl::HandFileListOn(const TPeerRef& Sender, QChar TypeList, const QString& Device,
                                         const QByteArray& Data) {
    if (!Sender || Sender->GetIdPeer().isEmpty())
        return;
    const QString id = Sender->GetIdPeer();
    TReceivedFileList list{.idPeer = id, .device = Device, .TypeList = TypeList, .Data = Data};
    const int refused = FFileListTasks.Submit(id, [weak = weak_from_this(), list = std::move(list)](std::stop_token) {
        const auto control = weak.lock();
        if (!control)
            return;
        HandleReceivedFileList(*control, list, [&](const QStringList& Lines) {
            control->WithFileTransferDispatcher([&](FileTransferDispatcher& dispatcher) {
                const QByteArray lines = Lines.join(QStringLiteral("\r\n")).toUtf8();
                dispatcher.HandleFileList(list.idPeer, QByteArrayLiteral("S") + lines);
            });
        });
    });
    // One line for the first list of a burst, then one a thousand.
    if (refused == 1 || (refused > 0 && refused % 1000 == 0))
        WriteLog(QStringLiteral("[TTHReceiveFilesList] list of %1 dropped: %2 of its lists wait already (%3 dropped)")
                     .arg(id)
                     .arg(FFileListTasks.Pending(id))
                     .arg(refused),
                 true, false);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        FLog.Received("ClientWebRTCReceiveFilesList", Sender, Data.size());
    HandFileListOn(Sender, QLatin1Char('L'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesToDelete(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        FLog.Received("ClientWebRTCReceiveFilesToDelete", Sender, Data.size());
    HandFileListOn(Sender, QLatin1Char('R'), QStringLiteral("PC"), Data);
}

// The answer to this side's "SendMeDir".
void TZRTCDesktopControl::ClientWebRTCReceiveFilesToSend(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        FLog.Received("ClientWebRTCReceiveFilesToSend", Sender, Data.size());
    HandFileListOn(Sender, QLatin1Char('S'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesDeleted(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        FLog.Received("ClientWebRTCReceiveFilesDeleted", Sender, Data.size());
    WriteLog(QStringLiteral("[ClientWebRTCReceiveFilesDeleted] Recevive FileList "), false, false);
    HandFileListOn(Sender, QLatin1Char('D'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesListFOO(const TPeerRef& Sender, QChar ListType,
                                                          const QByteArray& Data) {
    if (!Sender)
        return;
    FLog.Received("ClientWebRTCReceiveFilesListFOO", Sender, Data.size());
    const QString device = Sender->GetDevice();
    WriteLog(QStringLiteral("[ClientWebRTCReceiveFilesListFOO] Recevive FileList ") + device, false, false);
    HandFileListOn(Sender, ListType, device, Data);
}
