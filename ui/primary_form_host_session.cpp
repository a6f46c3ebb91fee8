// The main window's host side of live sessions: made once the components and the viewer links
// exist, and the forwarding operations the local pipe server reaches the components through.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/program_log.h"
#include "server/display_settings_update.h"
#include "server/server_hub.h"
#include "transport/peer_command.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"
#include "ui/home/home_page.h"
#include "ui/hostsession/primary_form_host_session.h"
#include "ui/primary_form.h"
#include "ui/service/program_restarts.h"
#include "viewerlink/desktop_viewer_links.h"

void TPrimaryForm::CreateHostSession() {
    CreateRemotePrinter();
    FHostSession = std::make_unique<PrimaryFormHostSession>(PrimaryFormHostSessionParts{
        .connectedList = FHome->widgets().scScrollBox_LastInboundConnList,
        .window = this,
        .client = FRtcClient,
        .control = RTCDesktopControl,
        .viewers = FViewerLinks ? FViewerLinks->list() : nullptr,
        .ask = [this](const QString& title, const QString& text) { return Ask(title, text); },
        .updateDisplaySettings = [this] {
            if (FServerHub)
                UpdateDisplaySettings(*FServerHub);
        },
        // Arrives on a receive thread; the update waits with the window's events running.
        .autoUpdate = [this] { QMetaObject::invokeMethod(this, [this] { RunSilentUpdate(); }, Qt::QueuedConnection); },
        // A controller's restart arrives on a receive thread; the restart ends this process
        // and belongs to the main thread.
        .reboot = [this] {
            QMetaObject::invokeMethod(this, [this] { programRestarts().RebootZandrexRemote(); }, Qt::QueuedConnection);
        },
        .rebootPCinSafeMode = [this] { RebootPCinSafeMode(); },
        .showRemotePrinterWindow = [this](int32_t kind, int32_t perc, int32_t sending, int32_t total) {
            ShowRemotePrinterWindow(kind, perc, sending, total);
        },
        .closeRemotePrinterWindow = [this] { CloseRemotePrinterWindow(); },
    });
}

void TPrimaryForm::SendClipBoardTXTToPeers(const QString& Text) {
    if (FHostSession)
        FHostSession->clipboard().SendClipBoardTXTToPeers(Text);
}

void TPrimaryForm::SendClipBoardFileToPeers(const QString& MSGJson, const QString& MSGJsonOLD) {
    if (FHostSession)
        FHostSession->clipboard().SendClipBoardFileToPeers(MSGJson, MSGJsonOLD);
}

bool TPrimaryForm::GetPeer(const QString& PeerId, std::shared_ptr<IPeer>& Peer) {
    Peer.reset();
    return FRtcClient && FRtcClient->GetPeer(PeerId, Peer) && Peer;
}

bool TPrimaryForm::SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                                        uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data,
                                        int32_t MSTimeOut) {
    return RTCDesktopControl &&
           RTCDesktopControl->SecureSendPackToPeer(idPeer, SendType, msg_txt, datachannel, CreateDataChannel, msg_data,
                                                   MSTimeOut);
}

void TPrimaryForm::StopTransferFile(const QString& idFile, QChar ListType, QChar Caller) {
    if (!ZRTCFileTrans)
        return;
    const TransferList list = ListType == QLatin1Char('Q')   ? TransferList::Queue
                              : ListType == QLatin1Char('R') ? TransferList::Request
                                                             : TransferList::None;
    ZRTCFileTrans->StopTransferFile(idFile, list, CallerTypeOfLetter(Caller));
}

void TPrimaryForm::StopTransferDragAndDropFile(const QString& idFile) {
    if (ZRTCFileTrans)
        ZRTCFileTrans->StopTransferDragAndDropFile(idFile);
}

void TPrimaryForm::ExpectClipboardFile(const QString& idPeer, const QString& wireName) {
    if (ZRTCFileTrans)
        ZRTCFileTrans->ExpectClipboardFile(idPeer, wireName);
}

void TPrimaryForm::StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                          const QString& DestPath, const QString& DeviceType,
                                                          bool OnFileTransfer, bool Clipboard) {
    if (ZRTCFileTrans)
        ZRTCFileTrans->StartThreadPrepareToRequestRemoteFiles(FilesList, idHost, DestPath, DeviceType, OnFileTransfer,
                                                              Clipboard);
}
