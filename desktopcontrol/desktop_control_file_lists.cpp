// The file lists a peer sends (received_file_list.h): each packet handed to a one-shot task of
// the component, off the thread that delivered it; a sender without an id is ignored. Lists of
// files to fetch end in the file transfer's dispatcher, which reads them once for both forms.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/received_file_list.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_interface.h"

void TZRTCDesktopControl::HandFileListOn(const TPeerRef& Sender, QChar TypeList, const QString& Device,
                                         const QByteArray& Data) {
    if (!Sender || Sender->GetIdPeer().isEmpty())
        return;
    TReceivedFileList list{.idPeer = Sender->GetIdPeer(), .device = Device, .TypeList = TypeList, .Data = Data};
    FOneShotTasks.Launch([weak = weak_from_this(), list = std::move(list)](std::stop_token) {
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
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        LogReceived("ClientWebRTCReceiveFilesList", Sender, Data.size());
    HandFileListOn(Sender, QLatin1Char('L'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesToDelete(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        LogReceived("ClientWebRTCReceiveFilesToDelete", Sender, Data.size());
    HandFileListOn(Sender, QLatin1Char('R'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesDeleted(const TPeerRef& Sender, const QByteArray& Data) {
    if (Sender)
        LogReceived("ClientWebRTCReceiveFilesDeleted", Sender, Data.size());
    WriteLog(QStringLiteral("[ClientWebRTCReceiveFilesDeleted] Recevive FileList "), false, false);
    HandFileListOn(Sender, QLatin1Char('D'), QStringLiteral("PC"), Data);
}

void TZRTCDesktopControl::ClientWebRTCReceiveFilesListFOO(const TPeerRef& Sender, QChar ListType,
                                                          const QByteArray& Data) {
    if (!Sender)
        return;
    LogReceived("ClientWebRTCReceiveFilesListFOO", Sender, Data.size());
    const QString device = Sender->GetDevice();
    WriteLog(QStringLiteral("[ClientWebRTCReceiveFilesListFOO] Recevive FileList ") + device, false, false);
    HandFileListOn(Sender, ListType, device, Data);
}
