#include "desktopcontrol/files/host_file_manager.h"

#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/files/host_file_operations.h"
#include "desktopcontrol/files/remote_file_access.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "foundation/folder_tree.h"
#include "foundation/remote_file_listing.h"
#include "platform/clock.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_types.h"

#include <QDir>
#include <optional>

namespace {

constexpr std::chrono::milliseconds kListRetryInterval{50};

const QString kWordLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

// The first of Wanted, Wanted1, Wanted2, ... that names no folder here; Local, the local path of
// Wanted on entry, becomes that name's. A Wanted that names no place here (Local empty) is kept.
QString FreeFolderName(const QString& Wanted, QString& Local) {
    QString name = Wanted;
    for (int suffix = 1; !Local.isEmpty() && FolderExists(Local); ++suffix) {
        name = Wanted + QString::number(suffix);
        Local = PeerPathToLocalPath(name);
    }
    return name;
}

}  // namespace

HostFileManager::HostFileManager(SessionParts Parts, std::function<bool()> Stopping)
    : FParts(Parts), FStopping(std::move(Stopping)) {}

void HostFileManager::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

bool HostFileManager::SendText(const char* Operation, const QString& idPeer, const QString& Text) const {
    return FParts.Binding.SendText(Operation, idPeer, Text, true);
}

// --- The controller's words ----------------------------------------------------------------------

bool HostFileManager::MayUseFiles(const TPeerRef& Sender, const QString& Id, const char* Word) const {
    if (PeerGate::Admits(Sender.get(), PeerAction::FileManager))
        return true;
    Log(kWordLogPrefix + QLatin1String(Word) + QStringLiteral(" refused: ") + Id +
            QStringLiteral(" has no right to the files of this host"),
        true);
    return false;
}

QString HostFileManager::LocalPathOf(const char* Word, const QString& WirePath) const {
    const QString local = PeerPathToLocalPath(WirePath);
    if (local.isEmpty())
        Log(kWordLogPrefix + QLatin1String(Word) + QStringLiteral(" refused: no place here is named ") +
                WirePath.left(300),
            true);
    return local;
}

void HostFileManager::SendOnce(const QString& Id, const QString& Text, const QString& LogLine) const {
    if (Text.isEmpty())
        return;  // not writable (logged by the codec)
    if (const TPeerRef peer = FParts.Binding.Peer(Id)) {
        peer->SendDataToPeer(Text);
        Log(LogLine);
    }
}

void HostFileManager::ListRequested(const TPeerRef& Sender, const QString& Id, const QString& Data,
                                    const peer_message::FolderListRequest& Message) {
    const TPeerRef peer = FParts.Binding.Peer(Id);
    if (!peer || !MayUseFiles(Sender, Id, "GListFile"))
        return;
    Log(kWordLogPrefix + QStringLiteral("GetFilesList ") + Data.left(300));
    if (!Message.Folder.isEmpty() && LocalPathOf("GListFile", Message.Folder).isEmpty())
        return;
    QStringList lines;
    ListDrivesOrFolder(Message.Folder, QStringLiteral("*.*"), lines);
    peer->SendFileListToPeer(lines, QLatin1Char('L'));
}

void HostFileManager::ListRequestedOO(const TPeerRef& Sender, const QString& Id,
                                      const peer_message::FolderListRequestOO& Message) {
    const TPeerRef peer = FParts.Binding.Peer(Id);
    if (!peer || !MayUseFiles(Sender, Id, "GListFileOO"))
        return;
    if (!Message.Folder.isEmpty() && LocalPathOf("GListFileOO", Message.Folder).isEmpty())
        return;
    QStringList lines;
    ListDrivesOrFolder(Message.Folder, QStringLiteral("*.*"), lines);
    Log(kWordLogPrefix + QStringLiteral("GetFilesListOO ") + Message.Folder + QStringLiteral(" Count %1").arg(lines.size()));
    peer->SendFileListToPeerOO(lines, QLatin1Char('L'));
}

void HostFileManager::RenameRequested(const TPeerRef& Sender, const QString& Id,
                                      const peer_message::RenameRequest& Message) {
    Log(kWordLogPrefix + QStringLiteral("Rename File ") + Message.From + QLatin1Char(' ') + Message.To);
    if (!MayUseFiles(Sender, Id, "RFile"))
        return;
    // A rename that fails is not told to the controller: its next listing shows what is there.
    try {
        const QString localFrom = LocalPathOf("RFile", Message.From);
        const QString localTo = localFrom.isEmpty() ? QString() : LocalPathOf("RFile", Message.To);
        if (!localTo.isEmpty() && !MoveWithoutReplacing(localFrom, localTo))
            Log(kWordLogPrefix + QStringLiteral("Rename File failed ") + Message.From);
    } catch (...) {
        Log(kWordLogPrefix + QStringLiteral("Rename File EX ") + CurrentExceptionText(), true);
    }
}

void HostFileManager::DeleteFolderItem(const QString& Id, const QString& Folder) {
    Log(kWordLogPrefix + QStringLiteral("Delete Directory ") + Folder);
    const QString local = LocalPathOf("DFile", Folder);
    if (local.isEmpty() || !DeleteFolderTree(local))
        return;
    SendOnce(Id, EncodePeerMessage(peer_message::FolderDeleted{Folder}),
             kWordLogPrefix + QStringLiteral("Send delete folder ") + Folder);
}

bool HostFileManager::DeleteFileItem(const QString& File) {
    Log(kWordLogPrefix + QStringLiteral("Delete file ") + File);
    const QString local = LocalPathOf("DFile", File);
    return !local.isEmpty() && RemoveFileEntry(local);
}

void HostFileManager::DeleteRequested(const TPeerRef& Sender, const QString& Id,
                                      const peer_message::DeleteRequest& Message) {
    Log(kWordLogPrefix + QStringLiteral("Delete File or directory ") + Message.Items.join(QLatin1Char('<')).left(2000));
    if (!MayUseFiles(Sender, Id, "DFile"))
        return;
    QStringList removed;
    for (const QString& item : Message.Items) {
        // Each item on its own: one that fails leaves the others to be tried.
        try {
            if (item.startsWith(QLatin1Char('.')))
                DeleteFolderItem(Id, item.mid(1));
            else if (DeleteFileItem(item))
                removed.append(item);
        } catch (...) {
            Log(kWordLogPrefix + QStringLiteral("Delete EX ") + CurrentExceptionText(), true);
        }
    }
    if (!removed.isEmpty())
        SendOnce(Id, EncodePeerMessage(peer_message::FilesDeleted{removed}),
                 kWordLogPrefix + QStringLiteral("Send delete files ") + removed.join(QLatin1Char('<')) +
                     QLatin1Char('<'));
}

void HostFileManager::MakeFolderRequested(const TPeerRef& Sender, const QString& Id,
                                          const peer_message::MakeFolderRequest& Message) {
    // The codec reads no message without a path.
    if (!MayUseFiles(Sender, Id, "MkDir"))
        return;
    QString local = LocalPathOf("MkDir", Message.Path);
    const QString name = FreeFolderName(Message.Path, local);
    if (local.isEmpty())
        return;
    Log(kWordLogPrefix + QStringLiteral("Make dir ") + name);
    if (!QDir().mkpath(local))
        return;
    SendOnce(Id, EncodePeerMessage(peer_message::FolderCreated{name}),
             kWordLogPrefix + QStringLiteral("Send dir created: ") + name);
}

// --- The program's operations ----------------------------------------------------------------------

bool HostFileManager::SendPacketUntilGone(const QString& idPeer, const QByteArray& Packet) {
    if (Packet.isEmpty())
        return false;
    for (bool first = true;; first = false) {
        if (!first)
            Clock::sleepFor(kListRetryInterval);
        const TPeerRef peer = FParts.Binding.Peer(idPeer);
        if (!peer || PeerConnectionGone(peer->GetConnectionStatus()) || FStopping())
            return false;
        if (peer->SendFileListToPeer(Packet))
            return true;
    }
}

bool HostFileManager::RefuseFileWork(const char* Operation, const QString& idPeer) {
    if (PeerMayChangeFiles(FParts.Binding.Peer(idPeer)))
        return false;
    Log(QStringLiteral("[%1] refused: ").arg(QLatin1String(Operation)) + idPeer +
            QStringLiteral(" has no right to the files of this host"),
        true);
    return true;
}

void HostFileManager::SendListing(const QString& idPeer, const QString& Folder, bool OOForm) {
    const QString prefix =
        OOForm ? QStringLiteral("[SendFileListToPeerOO]: ") : QStringLiteral("[SendFileListToPeer]: ");
    try {
        if (RefuseFileWork(OOForm ? "SendDirectoryFilesListToPeerOO" : "SendDirecotryFilesListToPeer", idPeer))
            return;
        Log(prefix + QStringLiteral("GetFilesList ") + Folder);
        QStringList lines;
        if (Folder.isEmpty() || !PeerPathToLocalPath(Folder).isEmpty())
            ListDrivesOrFolder(Folder, QStringLiteral("*.*"), lines);
        else
            lines.append(Folder);  // names no place here: an empty folder
        const QByteArray packet =
            OOForm ? FileListPacketOO(lines, QLatin1Char('L')) : FileListPacketPC(lines, QLatin1Char('L'));
        SendPacketUntilGone(idPeer, packet);
        Log(prefix + QStringLiteral("GetFilesList ") + Folder + QStringLiteral(" Count %1").arg(lines.size()));
    } catch (...) {
        Log(prefix + QStringLiteral("GetFilesList EX ") + CurrentExceptionText(), true);
    }
}

bool HostFileManager::SendList(const QString& idPeer, const QStringList& FileList, QChar TypeList) {
    bool sent = false;
    FParts.Log.Guarded("SendFilesListToPeer",
                       [&] { sent = SendPacketUntilGone(idPeer, FileListPacketPC(FileList, TypeList)); });
    return sent;
}

void HostFileManager::Rename(const QString& idPeer, const QString& OldName, const QString& NewName) {
    FParts.Log.Guarded("FileRename", [&] {
        if (OldName.isEmpty() || NewName.isEmpty() || RefuseFileWork("FileRename", idPeer))
            return;
        const QString from = PeerPathToLocalPath(OldName);
        const QString to = PeerPathToLocalPath(NewName);
        // A rename that fails is silent for the controller: its next listing shows what is there.
        if (from.isEmpty() || to.isEmpty() || !MoveWithoutReplacing(from, to))
            Log(QStringLiteral("[FileRename] not renamed ") + OldName);
    });
}

void HostFileManager::Delete(const QString& idPeer, const QString& FileList) {
    FParts.Log.Guarded("DeleteFiles", [&] {
        const QString prefix = QStringLiteral("[DeleteFiles]: ");
        Log(prefix + QStringLiteral("Delete File or directory ") + FileList.left(2000));
        if (RefuseFileWork("DeleteFiles", idPeer))
            return;
        const auto log = [this](const QString& line) { Log(line); };
        QStringList removedFiles;
        for (const QString& item : FileList.split(QLatin1Char('<'), Qt::SkipEmptyParts)) {
            const TDeleteOutcome outcome = DeleteListItem(item, prefix, log);
            if (!outcome.Removed)
                continue;
            if (!outcome.Folder) {
                removedFiles.append(outcome.Name);
                continue;
            }
            SendText("DeleteFiles", idPeer, EncodePeerMessage(peer_message::FolderDeleted{outcome.Name}));
            Log(prefix + QStringLiteral("Send delete folder ") + outcome.Name);
        }
        if (removedFiles.isEmpty())
            return;
        const QString command = EncodePeerMessage(peer_message::FilesDeleted{removedFiles});
        SendText("DeleteFiles", idPeer, command);
        Log(prefix + QStringLiteral("Send delete files ") + command);
    });
}

void HostFileManager::MakeFolder(const QString& idPeer, const QString& DirName) {
    FParts.Log.Guarded("CreateDirectory", [&] {
        if (DirName.isEmpty() || RefuseFileWork("CreateDirectory", idPeer))
            return;
        QString local = PeerPathToLocalPath(DirName);
        const QString name = FreeFolderName(DirName, local);
        if (local.isEmpty()) {
            Log(QStringLiteral("[CreateDirectory]: no place here is named ") + DirName.left(300), true);
            return;
        }
        Log(QStringLiteral("[CreateDirectory]: Make dir ") + name);
        if (!QDir().mkpath(local))
            return;
        Log(QStringLiteral("[CreateDirectory]: Send dir created: ") + name);
        SendText("CreateDirectory", idPeer, EncodePeerMessage(peer_message::FolderCreated{name}));
    });
}
