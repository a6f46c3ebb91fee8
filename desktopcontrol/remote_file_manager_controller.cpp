// Controller side of the remote file manager: the requests to a host, and the host's replies
// applied to the viewer of that host (nothing happens for a host without one).
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/file_list_packets.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

namespace {

// The message as text on the peer's command channel; nothing when it cannot be written (logged).
void SendPeerMessage(IPeer& Peer, const PeerMessage& Message) {
    if (const QString text = EncodePeerMessage(Message); !text.isEmpty())
        Peer.SendDataToPeer(text);
}

// A delete list in the packet form the host's device reads ('R'), logged under the caller's name.
void SendDeleteList(TZRTCDesktopControl& control, const QString& operation, const QString& idDest,
                    const QStringList& names, QByteArray (*packet)(const QStringList&, QChar)) {
    if (const auto peer = control.GetPeer(idDest)) {
        peer->SendFileListToPeer(packet(names, QLatin1Char('R')));
        const QString logged = QLatin1Char('[') + operation + QStringLiteral("] ") + names.join(QStringLiteral("\r\n"));
        control.WriteLog(logged, false, false);
    }
}

}  // namespace

void TZRTCDesktopControl::GetFileList(const QString& IdRemte, const QString& Folder) {
    Guarded("GetFileList", [&] {
        WriteLog(QStringLiteral("[GetFileList] ") + IdRemte + QStringLiteral(" Folder ") + Folder +
                     QStringLiteral(" %1").arg(Folder.size()),
                 false, false);
        if (GetClientWebRTC())
            SendText("GetFileList", IdRemte, EncodePeerMessage(peer_message::FolderListRequest{Folder}), true);
    });
}

void TZRTCDesktopControl::RenameFileOrDir(const QString& idDest, const QString& OldName, const QString& NewName) {
    Guarded("RenameFileOrDir", [&] {
        if (!GetClientWebRTC())
            return;
        WriteLog(QStringLiteral("[RenameFile] ") + idDest + QLatin1Char(' ') + OldName + QStringLiteral(" ->") + NewName,
                 false, false);
        if (const TPeerRef peer = GetPeer(idDest))
            SendPeerMessage(*peer, peer_message::RenameRequest{OldName, NewName});
    });
}

void TZRTCDesktopControl::DeleteFileOrDir(const QString& idDest, const QString& FilePath) {
    Guarded("DeleteFileOrDir", [&] {
        const TPeerRef peer = GetPeer(idDest);
        if (!peer)
            return;
        const QString command = EncodePeerMessage(peer_message::DeleteRequest{{FilePath}});
        if (command.isEmpty())
            return;
        peer->SendDataToPeer(command);
        WriteLog(QStringLiteral("[DeleteFileOrDir] ") + command, false, false);
    });
}

void TZRTCDesktopControl::DeleteFilesOrDirectory(const QString& idDest, const QStringList& ListTodelete) {
    Guarded("DeleteFilesOrDirectory", [&] {
        SendDeleteList(*this, QStringLiteral("DeleteFilesOrDirectory"), idDest, ListTodelete, FileListPacketPC);
    });
}

void TZRTCDesktopControl::DeleteFilesOrDirectoryOO(const QString& idDest, const QStringList& ListTodelete) {
    Guarded("DeleteFilesOrDirectoryOO", [&] {
        SendDeleteList(*this, QStringLiteral("DeleteFilesOrDirectoryOO"), idDest, ListTodelete, FileListPacketOO);
    });
}

void TZRTCDesktopControl::Makedir(const QString& idDest, const QString& Dir) {
    Guarded("Makedir", [&] {
        if (!GetClientWebRTC())
            return;
        WriteLog(QStringLiteral("[Makedir] ") + idDest + QLatin1Char(' ') + Dir, false, false);
        if (const TPeerRef peer = GetPeer(idDest))
            SendPeerMessage(*peer, peer_message::MakeFolderRequest{Dir});
    });
}

void TZRTCDesktopControl::FileIsRemoved(const QString& idPeer, const QString& FileName) {
    Guarded("FileIsRemoved", [&] {
        if (const auto viewer = IViewer(idPeer)) {
            WriteLog(QStringLiteral("[FileIsRemoved]: File deleted ") + FileName, false, false);
            viewer->RemovedFile(FileName);
        }
    });
}

void TZRTCDesktopControl::FilesIsRemoved(const QString& idPeer, const QString& FileList) {
    Guarded("FilesIsRemoved", [&] {
        if (const auto viewer = IViewer(idPeer)) {
            WriteLog(QStringLiteral("[FilesIsRemoved]: Files deleted ") + FileList, false, false);
            viewer->RemovedFiles(SplitRemovedNames(FileList));
        }
    });
}

void TZRTCDesktopControl::DirIsCreated(const QString& idPeer, const QString& DirName) {
    Guarded("DirIsCreated", [&] {
        if (const auto viewer = IViewer(idPeer))
            viewer->AddDirectoryToFileBrowser(DirName);
    });
}
