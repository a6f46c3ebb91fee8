#include "transport/file_transfer_dispatcher.h"

#include "transport/file_chunk_packet.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/zrtc_file_transfer.h"

#include "foundation/outside_json_reader.h"

#include <algorithm>
#include <limits>

FileTransferDispatcher::FileTransferDispatcher(TZRTCFileTransfer& Engine, ITransferSession& DesktopControl)
    : _Engine(Engine), _DesktopControl(DesktopControl) {}

QString FileTransferDispatcher::PeerDevice(const QString& idPeer) {
    const std::shared_ptr<IPeer> peer = _DesktopControl.GetPeer(idPeer);
    return peer ? peer->GetDevice() : QString();
}

bool FileTransferDispatcher::HandleText(const QString& idPeer, const QString& Text) {
    const PeerCommandReadResult read = ReadPeerCommand(Text);
    if (read.status == PeerCommandReadStatus::NotInCatalogue)
        return false;
    if (!read.ok()) {
        _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.HandleText] dropped ") + PeerTextForLog(Text), true);
        return true;
    }
    if (RequestAllowed(idPeer, read.command))
        Dispatch(idPeer, read.command, read.fromJson);
    return true;
}

bool FileTransferDispatcher::RequestAllowed(const QString& idPeer, const PeerCommand& c) {
    const PeerAction action = PeerGate::ActionOf(c);
    if (action == PeerAction::SharedWord)
        return true;  // a step of a transfer already under way: the engine finds it in its own lists
    const std::shared_ptr<IPeer> peer = _DesktopControl.GetPeer(idPeer);
    if (!peer) {
        _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.RequestAllowed] refused %1 of %2: no such peer")
                             .arg(PeerCommandVerb(c.Command), idPeer),
                         true);
        return false;
    }
    if (PeerGate::Admits(peer.get(), action, ChosenHere(idPeer, c)))
        return true;
    const PeerStanding standing = PeerGate::StandingOf(*peer);
    // A host's fetch of a file or folder this side did not offer: the engine holds to the same
    // rule and answers it as the host has always been answered, as a missing file or an empty
    // folder; it serves nothing.
    if (standing.Role == PeerRole::Host &&
        (c.Command == PeerCommandType::SendMeFile || c.Command == PeerCommandType::SendMeDir))
        return true;
    _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.RequestAllowed] refused %1 of %2 (%3): share files %4, "
                                    "share clipboard %5, only viewing %6")
                         .arg(PeerCommandVerb(c.Command), idPeer,
                              standing.Role == PeerRole::Controller ? QStringLiteral("controller")
                                                                    : QStringLiteral("host"))
                         .arg(int(standing.Grant.Files))
                         .arg(int(standing.Grant.Clipboard))
                         .arg(int(!standing.Grant.Control)),
                     true);
    return false;
}

bool FileTransferDispatcher::ChosenHere(const QString& idPeer, const PeerCommand& c) {
    switch (c.Command) {
    case PeerCommandType::SendMeFile:
    case PeerCommandType::SendMeDir:
    case PeerCommandType::RCPFILE:
        return _Engine.IsOfferedFile(idPeer, c.Fname);
    case PeerCommandType::ReceiveFile:
        return !c.OnClipboard && _Engine.IsRequestedFolder(idPeer, c.DestPath);
    default:
        return false;
    }
}

void FileTransferDispatcher::LogCommand(const PeerCommand& c, bool fromJson) {
    // Each form's dispatcher wrote its own prefix; the lines of the list removals have no colon.
    const QString prefix = fromJson ? QStringLiteral("[ClientWebRTCReceiveDataJSON]: ")
                                    : QStringLiteral("[ClientWebRTCReceiveData]: ");
    const QString listPrefix = fromJson ? QStringLiteral("[ClientWebRTCReceiveDataJSON] ")
                                        : QStringLiteral("[ClientWebRTCReceiveData] ");
    const QString caller = CallerTypeLetter(c.CallerType);
    QStringList lines;
    switch (c.Command) {
    case PeerCommandType::FileLocked:
        lines << prefix + QStringLiteral("GC_FileLocked ") + c.FileId;
        break;
    case PeerCommandType::InfoFile:
        if (c.FileSize == 0 || c.NChunks == 0)
            lines << prefix + QStringLiteral("call Close0kFileTransfer ");
        break;
    case PeerCommandType::Checkusum10OK:
        if (!fromJson)
            lines << prefix + QStringLiteral("GC_Checkusum10OK %1|%2|%3").arg(c.FileId).arg(c.ActChunk).arg(caller);
        break;
    case PeerCommandType::FileComplete:
        lines << prefix + QStringLiteral("FileComplete received ") + c.FileId + QLatin1Char(' ') + caller
              << listPrefix + QStringLiteral("DeleteFileFromList FCompleted ") + caller + QLatin1Char(' ') + c.FileId;
        break;
    case PeerCommandType::CheckingFile:
        lines << prefix + QStringLiteral("VerifingFile ") + c.FileId;
        break;
    case PeerCommandType::VerFFailed:
        lines << prefix + QStringLiteral("VerifingFile failed ") + c.FileId +
                     (fromJson ? QString() : QString::fromLatin1(c.FileInUse ? " 0" : " 1"))
              << listPrefix + QStringLiteral("DeleteFileFromList FTS_FileError ") + c.FileId;
        break;
    case PeerCommandType::StopTransferFile:
        lines << prefix + QStringLiteral("StopTransferFile ") + c.FileId;
        break;
    case PeerCommandType::FileError:
        lines << listPrefix + QStringLiteral("DeleteFileFromList FTS_FileError ") + c.FileId;
        break;
    case PeerCommandType::SendFile:
        lines << prefix + QStringLiteral("RECIVED SendFile ") + c.FileId + QLatin1Char('|') + caller +
                     QStringLiteral(" Start SendCompleteFile");
        break;
    case PeerCommandType::RCPFILE:
        if (fromJson)
            lines << prefix + QStringLiteral("GC_RCPFILE: ") + c.Fname + QLatin1Char(' ') + c.DeviceType;
        break;
    default:
        break;
    }
    for (const QString& line : lines)
        _Engine.WriteLog(line, false);
}

void FileTransferDispatcher::Dispatch(const QString& idPeer, const PeerCommand& command, bool fromJson) {
    LogCommand(command, fromJson);
    switch (command.Command) {
    case PeerCommandType::RCPFILE:
        AnswerClipboardFileRequest(idPeer, command);
        break;
    case PeerCommandType::ReceiveFile:
    case PeerCommandType::SendMeFile:
    case PeerCommandType::SendMeChunk:
    case PeerCommandType::SendFile:
    case PeerCommandType::InfoFile:
    case PeerCommandType::Checkusum10OK:
    case PeerCommandType::SendMeDir:
        DispatchStart(idPeer, command);
        break;
    case PeerCommandType::ProgFile:
        AnswerProgress(idPeer, command);
        break;
    case PeerCommandType::FileLocked:
    case PeerCommandType::CheckingFile:
    case PeerCommandType::FileComplete:
    case PeerCommandType::VerFFailed:
    case PeerCommandType::FileError:
    case PeerCommandType::IsVerifyEnded:
        DispatchEnd(idPeer, command);
        break;
    case PeerCommandType::StopTransferFile:
    case PeerCommandType::STDDFI:
    case PeerCommandType::STCLFI:
    case PeerCommandType::STRECLI:
        DispatchStop(idPeer, command);
        break;
    }
}

void FileTransferDispatcher::DispatchStart(const QString& idPeer, const PeerCommand& c) {
    switch (c.Command) {
    case PeerCommandType::ReceiveFile:
        _Engine.RequestFile({.LungChunk = c.LungChunk,
                             .idDest = idPeer,
                             .FileName = c.Fname,
                             .FSize = c.FileSize,
                             .DestPath = c.DestPath,
                             .Attempt = c.Attempt,
                             .CallerType = TransferCaller::Sender,
                             .DeviceSource = PeerDevice(idPeer),
                             .DeviceDest = QStringLiteral("PC"),
                             .OnFileTransfer = c.OnFileTransfer,
                             .OnClipboard = c.OnClipboard});
        break;
    case PeerCommandType::SendMeFile:
        _Engine.SendFileInfo({.LungChunk = c.LungChunk,
                              .idDest = idPeer,
                              .FileName = c.Fname,
                              .idFile = c.FileId,
                              .DestPath = c.DestPath,
                              .CallerType = c.CallerType,
                              .OnFileTransfer = c.OnFileTransfer,
                              .OnClipboard = c.OnClipboard,
                              .DeviceSource = PeerDevice(idPeer),
                              .Compression = c.FileCompression,
                              .Attempt = c.Attempt});
        break;
    case PeerCommandType::SendMeChunk:
        _Engine.SendFileChunk(idPeer, c.FileId, c.ReqChunk, c.FCheckSum, c.CallerType);
        break;
    case PeerCommandType::SendFile:
        _Engine.SendCompleteFile(idPeer, c.FileId, c.CallerType);
        break;
    case PeerCommandType::InfoFile:
        AnswerInfoFile(idPeer, c);
        break;
    case PeerCommandType::Checkusum10OK: {
        bool eof = false;
        // The next set's number is computed only for a set number that leaves room for it.
        if (c.ActChunk >= 1 && c.ActChunk <= std::numeric_limits<int32_t>::max() - 10 &&
            _Engine.WriteFileSetChunkFromLocal(c.FileId, c.ActChunk, c.CallerType, eof))
            _Engine.AnswerChunkStored(idPeer, c.FileId, c.CallerType, c.ActChunk + 10, !eof);
        break;
    }
    case PeerCommandType::SendMeDir:
        _Engine.AnswerFolderRequest(idPeer, c.Fname, c.DestPath);
        break;
    default:
        break;
    }
}

void FileTransferDispatcher::AnswerClipboardFileRequest(const QString& idPeer, const PeerCommand& c) {
    // The peer asks for one of this side's files for its clipboard: it is pushed to the peer's
    // own clipboard folder (an empty destination).
    _Engine.PrepareToTransferLocalFiles({c.Fname}, idPeer, QString(), QStringLiteral("PC"), c.DeviceType, false, true,
                                        1);
}

void FileTransferDispatcher::AnswerInfoFile(const QString& idPeer, const PeerCommand& c) {
    if (c.FileSize < 0 || c.NChunks < 0) {
        _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.AnswerInfoFile] negative size or count ") + c.FileId,
                         true);
        _Engine.DeleteFileFromList(c.FileId, FTS_FileError, TZRTCFileTransfer::ReceivingList(c.CallerType),
                                   c.CallerType);
        return;
    }
    if (c.FileSize == 0 || c.NChunks == 0) {
        // An empty file gets its source's time too.
        if (const IFileControlPtr record = _Engine.TryGetFileInfo(TZRTCFileTransfer::ReceivingList(c.CallerType), c.FileId))
            record->UpdateState([&](TFileTransferState& state) { state.LastWriteTime = c.FLastWrite; });
        _Engine.Close0kFileTransfer(c.FileId, c.CallerType);
    }
    else if (!c.FileInUse)
        _Engine.StartRequestChunks({.idHost = idPeer,
                                    .idFile = c.FileId,
                                    .TotalChunks = c.NChunks,
                                    .Chechsum = c.FCheckSum,
                                    .FSize = c.FileSize,
                                    .FAttr = c.FileAttribute,
                                    .sLastWrite = c.FLastWrite,
                                    .CallerType = c.CallerType,
                                    .Compression = c.FileCompression});
    else
        _Engine.EndReceivedFileInUse(c.FileId, c.CallerType);
}

void FileTransferDispatcher::AnswerProgress(const QString& idPeer, const PeerCommand& c) {
    _Engine.UpdateFileTransferStats(c.FileId, c.CallerType, c.MSEcToReceiveChunk, c.RealLengthLastChunk, c.ByteReceive);
    // The receiver names the direction as it sees it ("R" for a file it fetches); the window of
    // this side, which sends the file, shows the direction of its own record.
    TTRansferType type = TransferTypeOfLetter(c.TransferType);
    if (const IFileControlPtr own = _Engine.TryGetFileInfo(TZRTCFileTransfer::SendingList(c.CallerType), c.FileId))
        type = own->Facts().TransferType;
    if (c.CallerType == TransferCaller::Sender && !c.OnClipboard)
        _Engine.SyncOnSendBytes(c.FileId, c.ByteReceive, c.FileSize, c.FileProg, c.OnFileTransfer, true);
    else if (c.CallerType == TransferCaller::Receiver)
        _Engine.SyncOnHostEventFileTransfer({.idFile = c.FileId,
                                             .idHost = idPeer,
                                             .fileSize = c.FileSize,
                                             .FileName = c.Fname,
                                             .DestPath = c.DestPath,
                                             .TransferType = type,
                                             .FileStatus = FTS_Transferring,
                                             .BytesSended = c.ByteReceive,
                                             .TotalBytesSendedOfFile = c.FileProg,
                                             .Event = TFT_Progress,
                                             .OnClipboard = c.OnClipboard,
                                             .DragAndDropFile = !c.OnClipboard && !c.OnFileTransfer});
}

void FileTransferDispatcher::HandleFileList(const QString& idPeer, const QByteArray& List) {
    if (List.isEmpty() || List.at(0) != 'S')
        return;
    // One preparation per destination folder, in the order the folders first appear.
    QList<std::pair<QString, QStringList>> byFolder;
    int lines = 0;
    for (const QByteArray& raw : List.mid(1).split('\n')) {
        if (++lines > kMaxListingLines) {
            _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.HandleFileList] listing cut at ") +
                                 QString::number(kMaxListingLines) + QStringLiteral(" lines"),
                             true);
            break;
        }
        const QStringList fields = QString::fromUtf8(raw.trimmed()).split(QLatin1Char('|'));
        if (fields.size() < 3 || fields.at(0).isEmpty())
            continue;
        const QString folder = fields.at(2);
        if (!_Engine.IsRequestedFolder(idPeer, folder)) {
            _Engine.WriteLog(QStringLiteral("[FileTransferDispatcher.HandleFileList] refused destination ") +
                                 OutsideTextForLog(folder),
                             true);
            continue;
        }
        const QString entry = fields.at(0) + QLatin1Char('|') + fields.at(1);
        auto found = std::find_if(byFolder.begin(), byFolder.end(), [&](const auto& f) { return f.first == folder; });
        if (found == byFolder.end())
            byFolder.append({folder, {entry}});
        else
            found->second.append(entry);
    }
    if (!byFolder.isEmpty())
        _Engine.StartThreadPrepareListing(idPeer, byFolder, PeerDevice(idPeer));
}

void FileTransferDispatcher::DispatchEnd(const QString& idPeer, const PeerCommand& c) {
    switch (c.Command) {
    case PeerCommandType::FileLocked:
        _Engine.SetFileInUse(c.FileId, idPeer, QString(), c.FileSize, c.OnFileTransfer);
        break;
    case PeerCommandType::CheckingFile:
        _Engine.SetFileInVerifingStatus(c.FileId, TZRTCFileTransfer::SendingList(c.CallerType), c.CallerType);
        break;
    case PeerCommandType::FileComplete:
        _Engine.DeleteFileFromList(c.FileId, FTS_Completed, TZRTCFileTransfer::SendingList(c.CallerType), c.CallerType);
        break;
    case PeerCommandType::VerFFailed:
        _Engine.SetFileInError(c.FileId, c.CallerType);
        _Engine.DeleteFileFromList(c.FileId, c.FileInUse ? FTS_FileInUse : FTS_FileError,
                                   TZRTCFileTransfer::SendingList(c.CallerType), c.CallerType);
        if (c.OnClipboard && _Engine.OnTrasnferFileHostEvent)
            _Engine.SyncOnHostEventFileTransfer({.idFile = c.FileId,
                                                 .idHost = idPeer,
                                                 .fileSize = c.FileSize,
                                                 .FileName = c.Fname,
                                                 .DestPath = QString(),
                                                 .TransferType = TTSend,
                                                 .FileStatus = FTS_FileError,
                                                 .Event = TFT_Complete,
                                                 .OnClipboard = true,
                                                 .DragAndDropFile = false});
        break;
    case PeerCommandType::FileError:
        // Sent only to the receiving side: the file leaves the list that holds it there.
        _Engine.DeleteFileFromList(c.FileId, FTS_FileError, TZRTCFileTransfer::ReceivingList(c.CallerType),
                                   c.CallerType);
        break;
    case PeerCommandType::IsVerifyEnded:
        _Engine.AnswerIsVerifyEnded(idPeer, c.FileId, c.CallerType);
        break;
    default:
        break;
    }
}

void FileTransferDispatcher::DispatchStop(const QString&, const PeerCommand& c) {
    switch (c.Command) {
    case PeerCommandType::StopTransferFile:
        // The controller's stop names the host's request list; a stop for a file held in the
        // queue list (a receiver's watchdog, a host that cancels) ends it there.
        if (_Engine.TryGetFileInfo(TransferList::Request, c.FileId) ||
            !_Engine.TryGetFileInfo(TransferList::Queue, c.FileId))
            _Engine.StopTransferFileFromPeer(c.FileId, TransferList::Request, TransferCaller::Sender);
        else
            _Engine.StopTransferFileFromPeer(c.FileId, TransferList::Queue, TransferCaller::Receiver);
        break;
    case PeerCommandType::STDDFI:
        _Engine.StopTransferFileFromPeer(c.FileId, TransferList::Queue, TransferCaller::Receiver);
        break;
    case PeerCommandType::STCLFI:
        _Engine.StopTransferFileFromPeer(c.FileId, TransferList::Queue, TransferCaller::Sender);
        break;
    case PeerCommandType::STRECLI:
        if (_Engine.OnStopReceiveClipboardFiles)
            _Engine.OnStopReceiveClipboardFiles();
        break;
    default:
        break;
    }
}

void FileTransferDispatcher::HandleChunkPacket(const QString& idPeer, const QByteArray& Packet) {
    FileChunkPacket chunk;
    QString error;
    if (!ParseFileChunkPacket(Packet, chunk, error)) {
        _Engine.WriteLog(QStringLiteral("[ClientWebRTCReceiveDataByte]: ") + error, true);
        return;
    }
    QString compression;
    if (_Engine.WriteFileChunk(chunk.FileId, chunk.Data, chunk.Chunk, chunk.CallerType, compression))
        _Engine.AnswerChunkStored(idPeer, chunk.FileId, chunk.CallerType, chunk.Chunk + 1, compression.isEmpty());
}
