#include "desktopcontrol/files/files_service.h"

#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/peer_text_dispatch.h"
#include "desktopcontrol/secure_pack_send.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "transport/file_chunk_packet.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

namespace {

// The newest full version whose chunk packets are written at once rather than queued; only a PC
// newer than that queues them.
constexpr int32_t kLastOldByteProcedureVersion = 40301001;

const QString kRepliesLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

// The message as text on the peer's command channel; nothing when it cannot be written (logged).
void SendPeerMessage(IPeer& Peer, const PeerMessage& Message) {
    if (const QString text = EncodePeerMessage(Message); !text.isEmpty())
        Peer.SendDataToPeer(text);
}

// The handler that logs a PC-form list of that type, as the client's event names it.
const char* ReceivedHandler(QChar TypeList) {
    switch (TypeList.unicode()) {
    case 'R': return "ClientWebRTCReceiveFilesToDelete";
    case 'D': return "ClientWebRTCReceiveFilesDeleted";
    case 'S': return "ClientWebRTCReceiveFilesToSend";
    default: return "ClientWebRTCReceiveFilesList";
    }
}

}  // namespace

FilesService::FilesService(SessionParts Parts, TWiring Wiring)
    : FParts(Parts), FWiring(std::move(Wiring)), FHost(Parts, FWiring.Stopping),
      FTransfers(Parts, FWiring.WithDispatcher),
      FListSession(ListSession()) {}

FilesService::~FilesService() { Close(); }

void FilesService::Close() {
    FChunks.close();
    FTasks.StopAndWait();
}

void FilesService::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

bool FilesService::SendText(const char* Operation, const QString& idPeer, const QString& Text) const {
    return FParts.Binding.SendText(Operation, idPeer, Text, true);
}

// --- Controller side -------------------------------------------------------------------------------

void FilesService::RequestListing(const QString& idHost, const QString& Folder) {
    FParts.Log.Guarded("GetFileList", [&] {
        Log(QStringLiteral("[GetFileList] ") + idHost + QStringLiteral(" Folder ") + Folder +
            QStringLiteral(" %1").arg(Folder.size()));
        if (FParts.Binding.Client())
            SendText("GetFileList", idHost, EncodePeerMessage(peer_message::FolderListRequest{Folder}));
    });
}

void FilesService::RequestRename(const QString& idHost, const QString& OldName, const QString& NewName) {
    FParts.Log.Guarded("RenameFileOrDir", [&] {
        if (!FParts.Binding.Client())
            return;
        Log(QStringLiteral("[RenameFile] ") + idHost + QLatin1Char(' ') + OldName + QStringLiteral(" ->") + NewName);
        if (const TPeerRef peer = FParts.Binding.Peer(idHost))
            SendPeerMessage(*peer, peer_message::RenameRequest{OldName, NewName});
    });
}

void FilesService::RequestDelete(const QString& idHost, const QString& FilePath) {
    FParts.Log.Guarded("DeleteFileOrDir", [&] {
        const TPeerRef peer = FParts.Binding.Peer(idHost);
        if (!peer)
            return;
        const QString command = EncodePeerMessage(peer_message::DeleteRequest{{FilePath}});
        if (command.isEmpty())
            return;
        peer->SendDataToPeer(command);
        Log(QStringLiteral("[DeleteFileOrDir] ") + command);
    });
}

void FilesService::RequestDeleteList(const QString& idHost, const QStringList& Names, bool OOForm) {
    const char* operation = OOForm ? "DeleteFilesOrDirectoryOO" : "DeleteFilesOrDirectory";
    FParts.Log.Guarded(operation, [&] {
        const TPeerRef peer = FParts.Binding.Peer(idHost);
        if (!peer)
            return;
        // The packet form the host's device reads ('R').
        peer->SendFileListToPeer(OOForm ? FileListPacketOO(Names, QLatin1Char('R'))
                                        : FileListPacketPC(Names, QLatin1Char('R')));
        Log(QLatin1Char('[') + QLatin1String(operation) + QStringLiteral("] ") + Names.join(QStringLiteral("\r\n")));
    });
}

void FilesService::RequestMakeFolder(const QString& idHost, const QString& Dir) {
    FParts.Log.Guarded("Makedir", [&] {
        if (!FParts.Binding.Client())
            return;
        Log(QStringLiteral("[Makedir] ") + idHost + QLatin1Char(' ') + Dir);
        if (const TPeerRef peer = FParts.Binding.Peer(idHost))
            SendPeerMessage(*peer, peer_message::MakeFolderRequest{Dir});
    });
}

void FilesService::ShowRemoved(const QString& idHost, const QString& FileName) {
    FParts.Log.Guarded("FileIsRemoved", [&] {
        if (const auto viewer = FWiring.Viewer(idHost)) {
            Log(QStringLiteral("[FileIsRemoved]: File deleted ") + FileName);
            viewer->RemovedFile(FileName);
        }
    });
}

void FilesService::ShowRemovedList(const QString& idHost, const QString& FileList) {
    FParts.Log.Guarded("FilesIsRemoved", [&] {
        if (const auto viewer = FWiring.Viewer(idHost)) {
            Log(QStringLiteral("[FilesIsRemoved]: Files deleted ") + FileList);
            viewer->RemovedFiles(SplitRemovedNames(FileList));
        }
    });
}

void FilesService::ShowCreated(const QString& idHost, const QString& DirName) {
    FParts.Log.Guarded("DirIsCreated", [&] {
        if (const auto viewer = FWiring.Viewer(idHost))
            viewer->AddDirectoryToFileBrowser(DirName);
    });
}

void FilesService::ShowDropPath(const QString& idPeer, const QString& DropPath) {
    FParts.Log.Guarded("DoSendPathToForm", [&] {
        if (const auto viewer = FWiring.Viewer(idPeer))
            viewer->SendPathToForm(DropPath);
    });
}

void FilesService::FolderDeletedTold(const QString& idHost, const peer_message::FolderDeleted& Message) {
    Log(kRepliesLogPrefix + QStringLiteral("File deleted ") + Message.Folder);
    if (const auto viewer = FWiring.Viewer(idHost))
        viewer->RemovedFile(Message.Folder);
}

void FilesService::FilesDeletedTold(const QString& idHost, const peer_message::FilesDeleted& Message) {
    const auto viewer = FWiring.Viewer(idHost);
    if (!viewer)
        return;
    Log(kRepliesLogPrefix + QStringLiteral("Files deleted ") + Message.Names.join(QLatin1Char('<')).left(kLoggedPeerTextLimit));
    viewer->RemovedFiles(Message.Names);
}

void FilesService::FolderCreatedTold(const QString& idHost, const peer_message::FolderCreated& Message) {
    Log(kRepliesLogPrefix + QStringLiteral("Dir created ") + Message.Folder);
    if (const auto viewer = FWiring.Viewer(idHost))
        viewer->AddDirectoryToFileBrowser(Message.Folder);
}

void FilesService::DropPathTold(const QString& idHost, const peer_message::DropFolder& Message) {
    if (!FParts.Binding.Peer(idHost))
        return;
    if (const auto viewer = FWiring.Viewer(idHost))
        viewer->SendPathToForm(Message.Folder);
}

// --- File lists a peer sends ---------------------------------------------------------------------

void FilesService::Received(const TPeerRef& Sender, QChar TypeList, const QByteArray& Data) {
    if (Sender)
        FParts.Log.Received(ReceivedHandler(TypeList), Sender, Data.size());
    if (TypeList == QLatin1Char('D'))
        Log(QStringLiteral("[ClientWebRTCReceiveFilesDeleted] Recevive FileList "));
    HandOn(Sender, TypeList, QStringLiteral("PC"), Data);
}

void FilesService::ReceivedOO(const TPeerRef& Sender, QChar TypeList, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveFilesListFOO", Sender, Data.size());
    const QString device = Sender->GetDevice();
    Log(QStringLiteral("[ClientWebRTCReceiveFilesListFOO] Recevive FileList ") + device);
    HandOn(Sender, TypeList, device, Data);
}

void FilesService::HandOn(const TPeerRef& Sender, QChar TypeList, const QString& Device, const QByteArray& Data) {
    if (!Sender || Sender->GetIdPeer().isEmpty())
        return;
    const QString id = Sender->GetIdPeer();
    TReceivedFileList list{.idPeer = id, .device = Device, .TypeList = TypeList, .Data = Data};
    // The tasks run on this service's group, which its destruction stops and waits for.
    const int refused = FLists.Submit(
        id, [this, list = std::move(list)](std::stop_token) { HandleReceivedFileList(FListSession, list); });
    // One line for the first list of a burst, then one a thousand.
    if (refused == 1 || (refused > 0 && refused % 1000 == 0))
        Log(QStringLiteral("[TTHReceiveFilesList] list of %1 dropped: %2 of its lists wait already (%3 dropped)")
                .arg(id)
                .arg(FLists.Pending(id))
                .arg(refused),
            true);
}

TFileListSession FilesService::ListSession() {
    return {.Viewer = [this](const QString& id) { return FWiring.Viewer(id); },
            .Peer = [this](const QString& id) { return FParts.Binding.Peer(id); },
            .Log = [this](const QString& Line, bool Error) { Log(Line, Error); },
            .SendPacket =
                [this](const QString& idPeer, TPackType SendType, const QByteArray& Packet) {
                    uint64_t channel = 0;
                    const TSecurePack pack{.idPeer = idPeer, .SendType = SendType, .msg_data = Packet};
                    SecureSendPack(FParts.Binding.SendLink(), pack, channel);  // a failure is logged there
                },
            .Fetch = [this](const QString& idPeer, const QStringList& Lines) { FTransfers.FetchList(idPeer, Lines); }};
}

// --- Chunk packets ---------------------------------------------------------------------------------

void FilesService::ChunkPacketReceived(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender)
        return;
    FParts.Log.Received("ClientWebRTCReceiveDataByte", Sender, Data.size());
    FParts.Log.Guarded("ClientWebRTCReceiveDataByte", [&] {
        const bool newer = Sender->Info().FullversionRemote > kLastOldByteProcedureVersion &&
                           Sender->GetDevice() == QLatin1String("PC");
        FNewProcedure.store(newer);
        if (newer) {
            // The peer is looked up again when its packet's turn comes: one gone meanwhile gets nothing.
            FChunks.post([this, id = Sender->GetIdPeer(), Data] { WriteChunk(FParts.Binding.Peer(id), Data); });
            return;
        }
        if (!IsMainThread()) {
            WriteChunk(Sender, Data);
            return;
        }
        FTasks.Launch([this, Sender, Data](std::stop_token) { WriteChunk(Sender, Data); });
    });
}

void FilesService::WriteChunk(const TPeerRef& Peer, const QByteArray& Data) {
    if (!Peer)
        return;
    FParts.Log.Guarded("DoWriteChunkReceived", [&] {
        if (FWiring.WithDispatcher(
                [&](FileTransferDispatcher& dispatcher) { dispatcher.HandleChunkPacket(Peer->GetIdPeer(), Data); }))
            return;
        // No engine to write it: a malformed packet is still told in the log, a sound one dropped.
        FileChunkPacket chunk;
        QString error;
        if (!ParseFileChunkPacket(Data, chunk, error))
            Log(QStringLiteral("[ClientWebRTCReceiveDataByte]: ") + error, true);
    });
}
