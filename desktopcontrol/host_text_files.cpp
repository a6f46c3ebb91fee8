// Host side: a controller's file manager. Paths travel in the Windows shape and are translated
// here; a path that names no place on this host is refused. Only a controller with the file right
// that may do more than watch lists, renames, deletes or creates; replies are sent once.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/host_file_operations.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/exception_text.h"
#include "foundation/folder_tree.h"
#include "foundation/remote_file_listing.h"
#include "transport/peer_command_text.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

#include <QDir>
#include <optional>

namespace {

const QString kLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

bool MayUseFiles(const THostTextCall& Call, const char* Word) {
    if (PeerGate::Admits(Call.Sender.get(), PeerAction::FileManager))
        return true;
    Call.Log(kLogPrefix + QLatin1String(Word) + QStringLiteral(" refused: ") + Call.Id +
                 QStringLiteral(" has no right to the files of this host"),
             true);
    return false;
}

// The local path of a peer's path; empty, with a log line, for one that names no place here.
QString LocalPathOf(const THostTextCall& Call, const char* Word, const QString& WirePath) {
    const QString local = PeerPathToLocalPath(WirePath);
    if (local.isEmpty())
        Call.Log(kLogPrefix + QLatin1String(Word) + QStringLiteral(" refused: no place here is named ") +
                     WirePath.left(300),
                 true);
    return local;
}

// The listing of a folder (the drives for an empty one), or none when it names no place here.
std::optional<QStringList> Listing(const THostTextCall& Call, const char* Word, const QString& Folder) {
    if (!Folder.isEmpty() && LocalPathOf(Call, Word, Folder).isEmpty())
        return std::nullopt;
    QStringList lines;
    ListDrivesOrFolder(Folder, QStringLiteral("*.*"), lines);
    return lines;
}

void SendOnce(const THostTextCall& Call, const QString& Text, const QString& LogLine) {
    if (Text.isEmpty())
        return;  // not writable (logged by the codec)
    if (const std::shared_ptr<IPeer> peer = Call.HeldPeer()) {
        peer->SendDataToPeer(Text);
        Call.Log(LogLine);
    }
}

void SendOnce(const THostTextCall& Call, const PeerMessage& Message, const QString& LogLine) {
    SendOnce(Call, EncodePeerMessage(Message), LogLine);
}

void DeleteFolderItem(const THostTextCall& Call, const QString& Folder) {
    Call.Log(kLogPrefix + QStringLiteral("Delete Directory ") + Folder);
    const QString local = LocalPathOf(Call, "DFile", Folder);
    if (local.isEmpty() || !DeleteFolderTree(local))
        return;
    SendOnce(Call, peer_message::FolderDeleted{Folder},
             kLogPrefix + QStringLiteral("Send delete folder ") + Folder);
}

bool DeleteFileItem(const THostTextCall& Call, const QString& File) {
    Call.Log(kLogPrefix + QStringLiteral("Delete file ") + File);
    const QString local = LocalPathOf(Call, "DFile", File);
    return !local.isEmpty() && RemoveFileEntry(local);
}

}  // namespace

void HostListFolder(const peer_message::FolderListRequest& Message, const THostTextCall& Call) {
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!peer || !MayUseFiles(Call, "GListFile"))
        return;
    Call.Log(kLogPrefix + QStringLiteral("GetFilesList ") + Call.Data.left(300));
    if (const std::optional<QStringList> lines = Listing(Call, "GListFile", Message.Folder))
        peer->SendFileListToPeer(*lines, QLatin1Char('L'));
}

void HostListFolderOO(const peer_message::FolderListRequestOO& Message, const THostTextCall& Call) {
    const std::shared_ptr<IPeer> peer = Call.HeldPeer();
    if (!peer || !MayUseFiles(Call, "GListFileOO"))
        return;
    const std::optional<QStringList> lines = Listing(Call, "GListFileOO", Message.Folder);
    if (!lines)
        return;
    Call.Log(kLogPrefix + QStringLiteral("GetFilesListOO ") + Message.Folder +
             QStringLiteral(" Count %1").arg(lines->size()));
    peer->SendFileListToPeerOO(*lines, QLatin1Char('L'));
}

void HostRename(const peer_message::RenameRequest& Message, const THostTextCall& Call) {
    Call.Log(kLogPrefix + QStringLiteral("Rename File ") + Message.From + QLatin1Char(' ') + Message.To);
    if (!MayUseFiles(Call, "RFile"))
        return;
    // A rename that fails is not told to the controller: its next listing shows what is there.
    try {
        const QString localFrom = LocalPathOf(Call, "RFile", Message.From);
        const QString localTo = localFrom.isEmpty() ? QString() : LocalPathOf(Call, "RFile", Message.To);
        if (!localTo.isEmpty() && !MoveWithoutReplacing(localFrom, localTo))
            Call.Log(kLogPrefix + QStringLiteral("Rename File failed ") + Message.From);
    } catch (...) {
        Call.Log(kLogPrefix + QStringLiteral("Rename File EX ") + CurrentExceptionText(), true);
    }
}

void HostDelete(const peer_message::DeleteRequest& Message, const THostTextCall& Call) {
    Call.Log(kLogPrefix + QStringLiteral("Delete File or directory ") + Message.Items.join(QLatin1Char('<')).left(2000));
    if (!MayUseFiles(Call, "DFile"))
        return;
    QStringList removed;
    for (const QString& item : Message.Items) {
        // Each item on its own: one that fails leaves the others to be tried.
        try {
            if (item.startsWith(QLatin1Char('.')))
                DeleteFolderItem(Call, item.mid(1));
            else if (DeleteFileItem(Call, item))
                removed.append(item);
        } catch (...) {
            Call.Log(kLogPrefix + QStringLiteral("Delete EX ") + CurrentExceptionText(), true);
        }
    }
    if (!removed.isEmpty())
        SendOnce(Call, peer_message::FilesDeleted{removed},
                 kLogPrefix + QStringLiteral("Send delete files ") + removed.join(QLatin1Char('<')) + QLatin1Char('<'));
}

void HostMakeFolder(const peer_message::MakeFolderRequest& Message, const THostTextCall& Call) {
    // The codec reads no message without a path.
    if (!MayUseFiles(Call, "MkDir"))
        return;
    QString name = Message.Path;
    QString local = LocalPathOf(Call, "MkDir", name);
    for (int suffix = 1; !local.isEmpty() && FolderExists(local); ++suffix) {
        name = Message.Path + QString::number(suffix);
        local = PeerPathToLocalPath(name);
    }
    if (local.isEmpty())
        return;
    Call.Log(kLogPrefix + QStringLiteral("Make dir ") + name);
    if (!QDir().mkpath(local))
        return;
    // The created folder is told with the file-transfer catalogue's "DCreated", text form only.
    SendOnce(Call, PeerCommandToText({.Command = PeerCommandType::DCreated, .DestPath = name}),
             kLogPrefix + QStringLiteral("Send dir created: ") + name);
}
