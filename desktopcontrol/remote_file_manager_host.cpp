// Host side of the remote file manager as operations of the component: listings, renames,
// deletions and new folders asked for by a controller. Paths arrive in the Windows shape and are
// translated here; one that names no place on this host changes nothing. A controlling peer
// without the file right, or one that only watches, changes nothing and gets no listing.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/file_list_packets.h"
#include "desktopcontrol/host_file_operations.h"
#include "desktopcontrol/remote_file_access.h"
#include "foundation/remote_file_listing.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

#include <QDir>

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

constexpr std::chrono::milliseconds kListRetryInterval{50};

}  // namespace

bool TZRTCDesktopControl::SendListPacketUntilGone(const QString& idPeer, const QByteArray& Packet) {
    if (Packet.isEmpty())
        return false;
    for (bool first = true;; first = false) {
        if (!first)
            Clock::sleepFor(kListRetryInterval);
        const TPeerRef peer = GetPeer(idPeer);
        if (!peer || PeerConnectionGone(peer->GetConnectionStatus()) || FScreen.StopRequested())
            return false;
        if (peer->SendFileListToPeer(Packet))
            return true;
    }
}

bool TZRTCDesktopControl::RefuseFileWork(const char* Operation, const QString& idPeer) {
    if (PeerMayChangeFiles(GetPeer(idPeer)))
        return false;
    WriteLog(QStringLiteral("[%1] refused: ").arg(QLatin1String(Operation)) + idPeer +
                 QStringLiteral(" has no right to the files of this host"),
             true, false);
    return true;
}

QByteArray TZRTCDesktopControl::MakePakToSendList(const QStringList& data, QChar ListType) {
    QByteArray packet;
    Guarded("MakePakToSendList", [&] { packet = FileListPacketPC(data, ListType); });
    return packet;
}

QByteArray TZRTCDesktopControl::MakePakToSendList00(const QStringList& data, QChar ListType) {
    QByteArray packet;
    Guarded("MakePakToSendList00", [&] { packet = FileListPacketOO(data, ListType); });
    return packet;
}

void TZRTCDesktopControl::SendFolderListing(const QString& idPeer, const QString& NameFolder, bool OOForm) {
    const QString prefix =
        OOForm ? QStringLiteral("[SendFileListToPeerOO]: ") : QStringLiteral("[SendFileListToPeer]: ");
    try {
        if (RefuseFileWork(OOForm ? "SendDirectoryFilesListToPeerOO" : "SendDirecotryFilesListToPeer", idPeer))
            return;
        WriteLog(prefix + QStringLiteral("GetFilesList ") + NameFolder, false, false);
        QStringList lines;
        if (NameFolder.isEmpty() || !PeerPathToLocalPath(NameFolder).isEmpty())
            ListDrivesOrFolder(NameFolder, QStringLiteral("*.*"), lines);
        else
            lines.append(NameFolder);  // names no place here: an empty folder
        const QByteArray packet =
            OOForm ? FileListPacketOO(lines, QLatin1Char('L')) : FileListPacketPC(lines, QLatin1Char('L'));
        SendListPacketUntilGone(idPeer, packet);
        WriteLog(prefix + QStringLiteral("GetFilesList ") + NameFolder + QStringLiteral(" Count %1").arg(lines.size()),
                 false, false);
    } catch (...) {
        WriteLog(prefix + QStringLiteral("GetFilesList EX ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCDesktopControl::SendDirecotryFilesListToPeer(const QString& idPeer, const QString& NameFolder) {
    SendFolderListing(idPeer, NameFolder, false);
}

void TZRTCDesktopControl::SendDirectoryFilesListToPeerOO(const QString& idPeer, const QString& NameFolder) {
    SendFolderListing(idPeer, NameFolder, true);
}

bool TZRTCDesktopControl::SendFilesListToPeer(const QString& idPeer, const QStringList& FileList, QChar TypeList) {
    bool sent = false;
    Guarded("SendFilesListToPeer",
            [&] { sent = SendListPacketUntilGone(idPeer, FileListPacketPC(FileList, TypeList)); });
    return sent;
}

void TZRTCDesktopControl::FileRename(const QString& idPeer, const QString& OldName, const QString& NewName) {
    Guarded("FileRename", [&] {
        if (OldName.isEmpty() || NewName.isEmpty() || RefuseFileWork("FileRename", idPeer))
            return;
        const QString from = PeerPathToLocalPath(OldName);
        const QString to = PeerPathToLocalPath(NewName);
        // A rename that fails is silent for the controller: its next listing shows what is there.
        if (from.isEmpty() || to.isEmpty() || !MoveWithoutReplacing(from, to))
            WriteLog(QStringLiteral("[FileRename] not renamed ") + OldName, false, false);
    });
}

void TZRTCDesktopControl::DeleteFiles(const QString& idPeer, const QString& FileList) {
    Guarded("DeleteFiles", [&] {
        const QString prefix = QStringLiteral("[DeleteFiles]: ");
        WriteLog(prefix + QStringLiteral("Delete File or directory ") + FileList.left(2000), false, false);
        if (RefuseFileWork("DeleteFiles", idPeer))
            return;
        const auto log = [this](const QString& line) { WriteLog(line, false, false); };
        QStringList removedFiles;
        for (const QString& item : FileList.split(QLatin1Char('<'), Qt::SkipEmptyParts)) {
            const TDeleteOutcome outcome = DeleteListItem(item, prefix, log);
            if (!outcome.Removed)
                continue;
            if (!outcome.Folder) {
                removedFiles.append(outcome.Name);
                continue;
            }
            SendText("DeleteFiles", idPeer, EncodePeerMessage(peer_message::FolderDeleted{outcome.Name}), true);
            WriteLog(prefix + QStringLiteral("Send delete folder ") + outcome.Name, false, false);
        }
        if (removedFiles.isEmpty())
            return;
        const QString command = EncodePeerMessage(peer_message::FilesDeleted{removedFiles});
        SendText("DeleteFiles", idPeer, command, true);
        WriteLog(prefix + QStringLiteral("Send delete files ") + command, false, false);
    });
}

void TZRTCDesktopControl::CreateDirectory(const QString& idPeer, const QString& DirName) {
    Guarded("CreateDirectory", [&] {
        if (DirName.isEmpty() || RefuseFileWork("CreateDirectory", idPeer))
            return;
        QString name = DirName;
        QString local = PeerPathToLocalPath(name);
        for (int suffix = 1; !local.isEmpty() && FolderExists(local); ++suffix) {
            name = DirName + QString::number(suffix);
            local = PeerPathToLocalPath(name);
        }
        if (local.isEmpty()) {
            WriteLog(QStringLiteral("[CreateDirectory]: no place here is named ") + DirName.left(300), true, false);
            return;
        }
        WriteLog(QStringLiteral("[CreateDirectory]: Make dir ") + name, false, false);
        if (!QDir().mkpath(local))
            return;
        WriteLog(QStringLiteral("[CreateDirectory]: Send dir created: ") + name, false, false);
        SendText("CreateDirectory", idPeer, EncodePeerMessage(peer_message::FolderCreated{name}), true);
    });
}
