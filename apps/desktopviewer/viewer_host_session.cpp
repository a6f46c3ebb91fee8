#include "apps/desktopviewer/viewer_host_session.h"

#include "apps/desktopviewer/viewer_connection_route.h"
#include "desktopcontrol/video_rec_class.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/clipboard_file_description.h"
#include "foundation/program_log.h"
#include "server/client_rtc_activation.h"
#include "server/peer_message_reader.h"
#include "server/peer_values_reader.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"
#include "apps/desktopviewer/viewer_transfer_reports.h"
#include "transport/zrtc_file_transfer.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QString kCloseCallCommand = EncodePeerMessage(peer_message::ProgramRequest{.Request = QStringLiteral("CCall")});

// The relay servers "HELLO" named, as the client takes them.
TIceServers ClientIceServers(const QList<CT_IceServer>& servers) {
    TIceServers items;
    for (const CT_IceServer& server : servers)
        if (!server.URL.isEmpty())
            items.Add(TIceServer{IceServerUrl(server), server.username, server.password});
    return items;
}

}  // namespace

ViewerHostSession::ViewerHostSession(ViewerHostSessionParts parts) : FParts(std::move(parts)) {}

ViewerHostSession::~ViewerHostSession() {
    FClipboardSends.StopAndWait();
    if (FClient)
        FClient->EditEvents([](TWebRtcClientEvents& events) {
            events.OnSdpCreateSuccess = nullptr;
            events.OnIceCandidate = nullptr;
            events.OnGetStats = nullptr;
        });
    if (FControl) {
        FControl->EditEvents([](TZRTCDesktopControlEvents& events) { events = {}; });
        FControl->SetClientWebRTC(nullptr);
        // The window belongs to this (the main) thread: the component lets go of it here. A worker
        // may still hold the component a moment; its last reference then goes to the process's
        // owners of such ends (desktop_control_ref.h, off_thread_release.h), never to the window.
        FControl->RemoveViewer(FParts.hostId);
    }
    FControl.reset();
    FViewer.reset();
    if (FClient)
        FClient->SetActive(false);
    FClient.reset();
    FEngine.reset();
}

bool ViewerHostSession::Start(const QList<CT_IceServer>& relayServers, ViewerHostSessionEvents events) {
    FClient = std::make_shared<TWebRtcClientVcl>();
    if (!FClient->ReadyForConnection()) {
        GF_WriteLog(QStringLiteral("[ViewerHostSession.Start] the real-time library did not load"), true);
        return false;
    }
    FClient->SetIceServers(ClientIceServers(relayServers));
    FClient->SetActive(true);
    FEngine = std::make_shared<TZRTCFileTransfer>();
    FEngine->SetTempPath(FParts.tempPath);
    FTransferReports = std::make_shared<ViewerTransferReports>(FParts.send);
    ViewerTransferReports::Bind(FTransferReports, *FEngine);
    FControl = TZRTCDesktopControl::Create();
    FControl->SetID(FParts.ownId);
    FControl->SetClientWebRTC(FClient);
    FControl->SetFileTransfer(FEngine);
    LoadRecorder();
    HookClientEvents();
    HookControlEvents(std::move(events));
    return true;
}

void ViewerHostSession::LoadRecorder() {
    // From the program's own folder only, where the main program puts it beside the viewer.
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (!QFile::exists(folder + TVideoRecClass::LibraryName)) {
        GF_WriteLog(QStringLiteral("[ViewerHostSession.Start] no recorder library in ") + folder, true);
        return;
    }
    FControl->SetVideoRecorderDLLPath(folder);
}

void ViewerHostSession::HookClientEvents() {
    // The binding of the component leaves these three to the owner.
    const QString hostId = FParts.hostId;
    const auto send = FParts.send;
    FClient->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnSdpCreateSuccess = [hostId, send](const auto& peer, const QString& type, const QString& sdp) {
            if (peer && peer->GetIdPeer() == hostId)
                send(ViewerRequestLines::createSuccess(type, sdp));
        };
        events.OnIceCandidate = [hostId, send](const auto& peer, int32_t label, const QString& mid, const QString& line) {
            if (peer && peer->GetIdPeer() == hostId)
                send(ViewerRequestLines::candidate(label, mid, line));
        };
        events.OnGetStats = [this](const auto&, const QString&, int64_t, const QString&, const QString& key,
                                   const QString& value) {
            if (key == QLatin1String("report"))
                RouteReport(value);
        };
    });
}

void ViewerHostSession::HookControlEvents(ViewerHostSessionEvents events) {
    const QString hostId = FParts.hostId;
    MainThreadPost* mainThread = &FMainThread;
    FControl->EditEvents([&](TZRTCDesktopControlEvents& handlers) {
        handlers.on<control_event::OnPeerConnectionStatusChange>(
            [this, hostId, mainThread,
             connected = events.connected](const control_event::OnPeerConnectionStatusChange& E) {
                if (E.id != hostId || !PeerConnectionUp(E.State))
                    return;
                mainThread->Post([this, connected] {
                    FRouteSent = false;
                    if (connected)
                        connected();
                });
            });
        handlers.on<control_event::OnReceiveRigths>(
            [mainThread, rights = events.rights](const control_event::OnReceiveRigths& E) {
                if (rights)
                    mainThread->Post(
                        [rights, control = E.AllowControl, files = E.AllowFileSharing] { rights(control, files); });
            });
        handlers.on<control_event::OnReceiveClipboard>([hostId, mainThread, clipboard = events.clipboard](
                                                           const control_event::OnReceiveClipboard& E) {
            if (!clipboard || !E.Sender || E.Sender->GetIdPeer() != hostId || E.Values.isEmpty())
                return;
            mainThread->Post([clipboard, format = E.ClipbrdFormat, values = E.Values] { clipboard(format, values); });
        });
        handlers.on<control_event::OnReceiveChatMessage>(
            [hostId, mainThread, chat = events.chat](const control_event::OnReceiveChatMessage& E) {
                if (chat && E.idPeer == hostId && !E.Msg.isEmpty())
                    mainThread->Post([chat, message = E.Msg] { chat(message); });
            });
        handlers.on<control_event::OnReceiveFileToPrint>(
            [mainThread, ready = events.printFileReady,
             progress = events.printProgress](const control_event::OnReceiveFileToPrint& E) {
                if (progress)
                    mainThread->Post([progress, status = E.Status] { progress(status); });
                if (ready && E.Status == TFileToPrintStatus::Complete)
                    mainThread->Post([ready, title = E.TitleDoc, file = E.fileToPrint] { ready(file, title); });
            });
    });
}

void ViewerHostSession::LogTo(const QString& folder) {
    FLogFolder = folder;
    if (!FControl)
        return;
    FControl->SetLogPath(folder);
    FControl->SetDebugOn(true);
    FControl->SetLogActive(true);
}

bool ViewerHostSession::AttachViewer(const std::shared_ptr<TZRTCWinViewer>& viewer) {
    if (!FControl || !viewer)
        return false;
    FViewer = viewer;
    viewer->SetIdRemoteHost(FParts.hostId);
    viewer->SetDesktopControl(FControl);
    if (!FLogFolder.isEmpty()) {
        viewer->SetLogPath(FLogFolder);
        viewer->SetDebugOn(true);
        viewer->SetLogActive(true);
    }
    return FControl->AddDViewer(FParts.hostId, viewer);
}

void ViewerHostSession::HostFrame(const ReceivedPeerMessage& message) {
    if (!FClient || message.from != FParts.hostId)
        return;
    if (message.type == QLatin1String("offer"))
        AnswerOffer(message);
    else if (message.type == QLatin1String("candidate"))
        AddCandidate(message);
}

void ViewerHostSession::AnswerOffer(const ReceivedPeerMessage& message) {
    if (message.payloadState != PeerPayloadState::Read)
        return;
    // A new offer of the host (after a reconnection) replaces the peer it had.
    if (FClient->ContainPeer(FParts.hostId))
        FClient->CloseCall(FParts.hostId, false);
    const TPeerValues values = GetIntPeeerMessage(message.frame);
    {
        std::lock_guard lock(FGuidLock);
        FHostGuid = values.Guid;
    }
    auto peer = std::dynamic_pointer_cast<TPeer>(FClient->AddPeer(FParts.hostId, FClient->FindEndPoint(), false, values));
    if (!peer) {
        GF_WriteLog(QStringLiteral("[ViewerHostSession.AnswerOffer] no peer for ") + FParts.hostId, true);
        return;
    }
    if (FViewer)
        FViewer->SetPeer(peer);
    FClient->CreateAnswer(FParts.hostId, PayloadText(message, "type"), PayloadText(message, "sdp"));
}

void ViewerHostSession::AddCandidate(const ReceivedPeerMessage& message) {
    if (message.payloadState != PeerPayloadState::Read)
        return;
    FClient->AddIceCandidate(FParts.hostId, PayloadText(message, "id"), PayloadText(message, "label"),
                             PayloadText(message, "candidate"));
}

void ViewerHostSession::RequestRoute() {
    if (FClient && FClient->ContainPeer(FParts.hostId))
        FClient->GetStats(FParts.hostId);
}

void ViewerHostSession::RouteReport(const QString& report) {
    if (FRouteSent.load())
        return;
    const std::optional<ViewerConnectionRoute> route = ViewerConnectionRouteOfReport(report);
    if (!route || FRouteSent.exchange(true))
        return;
    FParts.send(ViewerRequestLines::connectionStats(FParts.hostId, HostGuid(), *route));
}

void ViewerHostSession::SendFiles(const QStringList& localFiles, const QString& hostFolder, const QString& hostDevice) {
    if (!FEngine || localFiles.isEmpty() || hostFolder.isEmpty())
        return;
    GF_WriteLog(QStringLiteral("[ViewerHostSession.SendFiles] %1 file(s) to ").arg(localFiles.size()) + hostFolder, false);
    FEngine->StartThreadPrepareToTransferLocalFiles(localFiles, FParts.hostId, hostFolder, QStringLiteral("PC"), hostDevice,
                                                    true, false);
}

void ViewerHostSession::FetchFiles(const QStringList& hostEntries, const QString& localFolder,
                                   const QString& hostDevice) {
    if (!FEngine || hostEntries.isEmpty() || localFolder.isEmpty())
        return;
    GF_WriteLog(QStringLiteral("[ViewerHostSession.FetchFiles] %1 entries into ").arg(hostEntries.size()) + localFolder,
                false);
    FEngine->StartThreadPrepareToRequestRemoteFiles(hostEntries, FParts.hostId, localFolder, hostDevice, true, false);
}

void ViewerHostSession::StopFile(const QString& idFile) {
    if (!FEngine || idFile.isEmpty())
        return;
    GF_WriteLog(QStringLiteral("[ViewerHostSession.StopFile] ") + idFile, false);
    // A running file is in one of the two lists; one still waiting for its start in neither, and
    // the engine's stop takes it out of the waiting ones whatever list is named.
    const TransferList list =
        FEngine->TryGetFileInfo(TransferList::Queue, idFile) ? TransferList::Queue : TransferList::Request;
    FEngine->StopTransferFile(idFile, list, TransferCaller::Receiver);
}

void ViewerHostSession::FetchClipboardFile(const QString& hostPath, int64_t size) {
    // A bar would end the entry's path early and give the size another meaning.
    if (!FEngine || hostPath.isEmpty() || hostPath.contains(QLatin1Char('|')) || size < 0)
        return;
    GF_WriteLog(QStringLiteral("[ViewerHostSession.FetchClipboardFile] ") + hostPath, false);
    FEngine->StartThreadPrepareToRequestRemoteFiles({hostPath + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')},
                                                    FParts.hostId, QString(), QStringLiteral("PC"), false, true);
}

void ViewerHostSession::ShareClipboard(std::function<void(TZRTCWinViewer& viewer)> send) {
    if (!FViewer)
        return;
    const uint64_t copy = ++FLatestCopy;
    FClipboardSends.Launch([this, copy, send = std::move(send), viewer = FViewer](std::stop_token stop) {
        std::lock_guard lock(FClipboardSendLock);
        if (stop.stop_requested() || copy != FLatestCopy.load())
            return;
        send(*viewer);
        // The request travels behind the content on the same ordered channel: the host places
        // what it has just received.
        viewer->SendReadClipbrdSignal();
    });
}

void ViewerHostSession::ShareClipboardText(const QString& text) {
    if (!text.isEmpty())
        ShareClipboard([text](TZRTCWinViewer& viewer) { viewer.SendClipboardText(text); });
}

void ViewerHostSession::ShareClipboardFiles(const QString& description) {
    const QStringList files = ClipboardDescriptionLocalFiles(ReadClipboardDescription(description));
    if (!description.isEmpty())
        ShareClipboard([description, files](TZRTCWinViewer& viewer) { viewer.SendClipboardDescription(description, files); });
}

void ViewerHostSession::SendChat(const QString& message) {
    if (FViewer && !message.isEmpty())
        FViewer->SendChatMessage(message);
}

bool ViewerHostSession::CloseCall() {
    // The host ends the call itself on this command; the connection stays until the program
    // leaves, so that the command is not cut off by a close right behind it.
    const std::shared_ptr<TPeer> peer = HostPeer();
    return peer && peer->SendDataToPeer(kCloseCallCommand);
}

std::shared_ptr<TPeer> ViewerHostSession::HostPeer() const {
    TWebRtcClientVcl::TPeerRef peer;
    if (!FClient || !FClient->GetPeer(FParts.hostId, peer))
        return nullptr;
    return std::dynamic_pointer_cast<TPeer>(peer);
}

bool ViewerHostSession::CallStands() const {
    const std::shared_ptr<TPeer> peer = HostPeer();
    if (!peer)
        return false;
    const TPeerConnectionStatus status = peer->GetConnectionStatus();
    return status != pcCLOSED && status != pcDISCONNECTED && status != pcFAILED;
}

QString ViewerHostSession::HostGuid() const {
    std::lock_guard lock(FGuidLock);
    return FHostGuid;
}
