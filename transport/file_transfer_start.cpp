// Starting a transfer: the sender's announcement of a push, the receiver's request, the sender's
// description of the file, and the listing that answers a folder request.

#include "transport/zrtc_file_transfer.h"

#include "foundation/date_time_utils.h"
#include "foundation/folder_tree.h"
#include "foundation/outside_json_reader.h"
#include "foundation/transfer_file_id.h"
#include "foundation/wire_path.h"
#include "transport/peer_gate.h"
#include "transport/peer_command_sender.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "platform/shared_memory_section.h"
#include "transport/clipboard_file_sections.h"
#include "transport/received_chunk_table.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Extensions of files that are compressed already: pushed as they are.
const QSet<QString>& CompressedExtensions() {
    static const QSet<QString> extensions{
        QStringLiteral(".ZIP"), QStringLiteral(".ZIPX"), QStringLiteral(".GZ"),  QStringLiteral(".TAR"),
        QStringLiteral(".7Z"),  QStringLiteral(".TGZ"),  QStringLiteral(".ZPAQ"), QStringLiteral(".XZ"),
        QStringLiteral(".JPG"), QStringLiteral(".LZH"),  QStringLiteral(".BZ2"), QStringLiteral(".ACE"),
        QStringLiteral(".UUE"), QStringLiteral(".JAR"),  QStringLiteral(".RAR"), QStringLiteral(".ISO"),
        QStringLiteral(".CAB"), QStringLiteral(".ARJ"),  QStringLiteral(".MP4"), QStringLiteral(".AVI"),
        QStringLiteral(".MP3"), QStringLiteral(".MOV"),  QStringLiteral(".FLV"), QStringLiteral(".F4V"),
        QStringLiteral(".SWF"), QStringLiteral(".MKV"),  QStringLiteral(".WAV"), QStringLiteral(".PDF")};
    return extensions;
}

constexpr int32_t kFirstPushVersion = 40301001;  // peers above it take pushed files

QString UpperExtension(const QString& FileName) {
    const qsizetype nameStart =
        std::max(FileName.lastIndexOf(QLatin1Char('\\')), FileName.lastIndexOf(QLatin1Char('/'))) + 1;
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart ? FileName.mid(dot).toUpper() : QString();
}

QString WithBackslash(const QString& folder) {
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

QString LastWriteText(const QString& localPath) {
    const QDateTime modified = QFileInfo(localPath).lastModified();
    return modified.isValid() ? DateTimeToCompact(QDateTimeToDateTime(modified.toLocalTime())) : QString();
}

}  // namespace

bool ValidChunkLength(int32_t length) { return length >= 1 && length <= 999999; }

QString FileCompressionFor(const QString& FileName, bool peerKnown, const QString& peerDevice, int32_t peerFullVersion) {
    if (!peerKnown || peerFullVersion <= kFirstPushVersion || peerDevice != QLatin1String("PC"))
        return {};
    return CompressedExtensions().contains(UpperExtension(FileName)) ? QStringLiteral("NCOMP") : QStringLiteral("ZLIB");
}

bool TZRTCFileTransfer::SendFile(const SendFileParams& p) {
    PeerCommand command;
    command.Command = PeerCommandType::ReceiveFile;
    command.Fname = p.FileName;
    command.DestPath = p.DestPath;
    command.FileSize = p.FileSize;
    command.Attempt = p.Attempt;
    command.LungChunk = kFileTransferChunkLength;
    command.OnFileTransfer = p.OnFileTransfer;
    command.OnClipboard = p.OnClipboard;
    QString text;
    const bool sent = Send(p.idDest, command, &text);
    WriteLog(QStringLiteral("[TZRTCFileTransfer.SendFile]: ") + text, false);
    if (!sent)
        WriteLog(QStringLiteral("[TZRTCFileTransfer.SendFile]:SecureSendPackToPeer fails "), true);
    return sent;
}

void TZRTCFileTransfer::RequestFile(const RequestFileParams& p) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    if (!control)
        return;
    const bool json = control->PeerAcceptJSON(p.idDest);
    if (json)
        WriteLog(QStringLiteral("[RequestFile]: TFileControl.Create without checksum"), false);
    const QString peerDest = WithBackslash(WireFolder(p.DestPath));
    // Both sides compute the identifier from the folder the sender named, wherever the file lands.
    const QString id = MakeTransferFileId(p.FileName, p.idDest, control->GetID(), peerDest, p.DeviceDest);
    QString dest = peerDest;
    // The table of chunks that arrive is paid for before the peer is asked for a byte: its most is
    // known from the size and chunk length announced (the description may later grow it, within
    // the same account).
    const int64_t chunks = ReceivedChunkTable::chunkCountFor(p.FSize, ValidChunkLength(p.LungChunk) ? p.LungChunk : 0);
    const std::shared_ptr<ChunkTableBudget::Draw> tableDraw = _tableBudget->take(
        p.idDest, ChunkTableBudget::bytesFor(std::min<int64_t>(chunks, ReceivedChunkTable::kMaxChunks)));
    // A clipboard file always lands in this side's own clipboard folder, pushed or pulled: the
    // folder named for it (none, when pulled for the clipboard) only keys its identifier.
    if (p.OnClipboard)
        dest = WithBackslash(WireFolder(ClipboardFolder()));
    if (p.CallerType == TransferCaller::Sender) {
        // A push names its own destination: taken only where this side lets that peer write.
        QString refusal;
        if (p.FSize < 0)
            refusal = QStringLiteral("negative size");
        else if (OpenRecordsOf(p.idDest) >= kMaxOpenRecordsPerPeer)
            refusal = QStringLiteral("too many open files");
        else if (!tableDraw)
            refusal = QStringLiteral("chunk tables of this peer would pass ") +
                      QString::number(ChunkTableBudget::kBytesPerPeer) + QStringLiteral(" bytes");
        else if (p.OnClipboard && !ClipboardPushAsked(p.idDest, id, p.FileName))
            refusal = QStringLiteral("clipboard file not asked for ") + OutsideTextForLog(p.FileName);
        else if (!p.OnClipboard && !PeerMayUseFilesFreely(p.idDest) && !IsRequestedFolder(p.idDest, peerDest))
            refusal = QStringLiteral("destination not chosen here ") + peerDest;
        if (!refusal.isEmpty()) {
            WriteLog(QStringLiteral("[RequestFile] refused ") + id + QLatin1Char(' ') + refusal, true);
            PeerCommand locked;
            locked.Command = PeerCommandType::FileLocked;
            locked.FileId = id;
            locked.FileSize = std::max<int64_t>(p.FSize, 0);
            locked.OnFileTransfer = p.OnFileTransfer;
            Send(p.idDest, locked);
            return;
        }
    } else if (!tableDraw) {
        // A pull this side started, of a file whose table the peer's account cannot pay for.
        WriteLog(QStringLiteral("[RequestFile] refused ") + id + QStringLiteral(" chunk tables of this peer full"), true);
        SetFileInUse(id, p.idDest, p.FileName, 0, p.OnFileTransfer);
        return;
    }
    const bool folderExisted = QFileInfo(ToLocalPath(dest)).isDir();
    WriteLog(QStringLiteral("[RequestFile]: TFileControl.Create ") + LogPath() + QStringLiteral(" source:") +
                 p.FileName + QStringLiteral(" dest: ") + dest + QLatin1Char(' ') + p.DeviceSource +
                 QStringLiteral(" -> ") + p.DeviceDest,
             false);
    const IFileControlPtr record = CreateFileControl({.Local = false,
                                                      .CalculateCheckSum = !json,
                                                      .OnFileTransfer = p.OnFileTransfer,
                                                      .OnClipboard = p.OnClipboard,
                                                      .ChunkSize = ValidChunkLength(p.LungChunk) ? p.LungChunk : 0,
                                                      .IdDesktopControl = control->GetID(),
                                                      .FileName = p.FileName,
                                                      .IdFromTo = p.idDest,
                                                      .TempPath = TempPath(),
                                                      .DeviceSource = p.DeviceSource,
                                                      .DeviceDest = p.DeviceDest,
                                                      .Id = id,
                                                      .DestPath = dest,
                                                      .FileSize = p.FSize,
                                                      .TableDraw = tableDraw,
                                                      .ActiveLog = _LogActive.load(),
                                                      .LogPath = LogPath(),
                                                      .DebugMode = _debugOn.load()});
    record->UpdateState([&](TFileTransferState& state) { state.TransferAttempts = p.Attempt; });
    if (!folderExisted && p.CallerType == TransferCaller::Sender && QFileInfo(ToLocalPath(dest)).isDir()) {
        WriteLog(QStringLiteral("[RequestFile]:Send GV_DirCreated ") + dest, false);
        if (const std::shared_ptr<ITransferSession> control = DesktopControl())
            SendPeerText(*control, p.idDest, EncodePeerMessage(peer_message::FolderCreated{dest}));
    }
    // This side's host event of the file it receives.
    const auto receivedEvent = [&](TZRTCFileTrasnferStatus status, TFT_Event event) {
        return FileTransferHostEvent{.idFile = id,
                                     .idHost = p.idDest,
                                     .fileSize = p.FSize,
                                     .FileName = p.FileName,
                                     .DestPath = dest,
                                     .TransferType = TTReceive,
                                     .FileStatus = status,
                                     .Event = event,
                                     .OnClipboard = p.OnClipboard,
                                     .DragAndDropFile = !p.OnClipboard && !p.OnFileTransfer};
    };
    if (record->Facts().FileLocked) {
        if (p.CallerType == TransferCaller::Sender) {
            PeerCommand locked;
            locked.Command = PeerCommandType::FileLocked;
            locked.FileId = id;
            locked.FileSize = p.FSize;
            locked.OnFileTransfer = p.OnFileTransfer;
            Send(p.idDest, locked);
            WriteLog(
                QStringLiteral("[RequestFile] SyncOnHostEventFileTransfer FTS_FileInUse GC_IsHost not OnClipboard ") +
                    id,
                false);
            SyncOnHostEventFileTransfer(receivedEvent(FTS_FileInUse, TFT_Complete));
        } else if (p.CallerType == TransferCaller::Receiver) {
            SetFileInUse(id, p.idDest, p.FileName, 0, p.OnFileTransfer);
        }
        return;
    }
    WriteLog(QStringLiteral("[RequestFile]:Try to add file to queue ") + id + QStringLiteral(" (") +
                 QString::number(p.LungChunk) + QLatin1Char(')'),
             false);
    if (p.CallerType == TransferCaller::Sender) {
        SyncOnHostEventFileTransfer(receivedEvent(FTS_Verifying, TFT_Add));
        _RequestFile.AddOrReplace(record);
    } else {
        _FilesInQueue.AddOrReplace(record);
    }
    const std::shared_ptr<IPeer> peer = FindPeer(p.idDest);
    const QString compression = FileCompressionFor(p.FileName, peer != nullptr, peer ? peer->GetDevice() : QString(),
                                                   peer ? peer->Info().FullversionRemote : 0);
    record->UpdateState([&](TFileTransferState& state) { state.Compression = compression; });
    PeerCommand request;
    request.Command = PeerCommandType::SendMeFile;
    request.CallerType = p.CallerType;
    request.Fname = p.FileName;
    request.FileId = id;
    request.DestPath = dest;
    request.Attempt = p.Attempt;
    request.LungChunk = p.LungChunk;
    request.OnFileTransfer = p.OnFileTransfer;
    request.OnClipboard = p.OnClipboard;
    request.FileCompression = compression;
    QString text;
    const bool sent = Send(p.idDest, request, &text);
    WriteLog(QStringLiteral("[RequestFile]:Send to ") + p.idDest + QLatin1Char(' ') + text, false);
    // The sender never hears of the file: it would stay listed, and hold its place, for good.
    if (!sent)
        DeleteFileFromList(id, FTS_FileError, ReceivingList(p.CallerType), p.CallerType);
}

void TZRTCFileTransfer::SendFileInfo(const SendFileInfoParams& p) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    if (!control)
        return;
    const bool json = control->PeerAcceptJSON(p.idDest);
    const QString local = ToLocalPath(p.FileName);
    if (!PeerMayUseFilesFreely(p.idDest) && !_gate.IsOffered(p.idDest, local)) {
        RefusePeerRequest(p.idDest, p.idFile, p.CallerType, QStringLiteral("file not offered ") + p.FileName);
        return;
    }
    if (OpenRecordsOf(p.idDest) >= kMaxOpenRecordsPerPeer) {
        RefusePeerRequest(p.idDest, p.idFile, p.CallerType, QStringLiteral("too many open files"));
        return;
    }
    const QFileInfo source(local);
    if (local.isEmpty() || !source.isFile() || !ValidChunkLength(p.LungChunk)) {
        WriteLog(QStringLiteral("[SendFileInfo]:File ") + p.FileName + QStringLiteral(" not found"), true);
        EndMissingSource(p);
        return;
    }
    const QString lastWrite = LastWriteText(local);
    const QString destDevice = p.DestPath.contains(QLatin1Char('/')) ? QStringLiteral("MAC") : QStringLiteral("PC");
    if (json)
        WriteLog(QStringLiteral("[SendFileInfo]: TFileControl.Create without checksum"), false);
    const IFileControlPtr record = CreateFileControl({.Local = true,
                                                      .CalculateCheckSum = !json,
                                                      .OnFileTransfer = p.OnFileTransfer,
                                                      .OnClipboard = p.OnClipboard,
                                                      .ChunkSize = p.LungChunk,
                                                      .IdDesktopControl = control->GetID(),
                                                      .FileName = p.FileName,
                                                      .IdFromTo = p.idDest,
                                                      .TempPath = TempPath(),
                                                      .DeviceSource = p.DeviceSource,
                                                      .DeviceDest = destDevice,
                                                      .Id = p.idFile,
                                                      .DestPath = p.DestPath,
                                                      .ActiveLog = _LogActive.load(),
                                                      .LogPath = LogPath(),
                                                      .DebugMode = _debugOn.load()});
    record->UpdateState([&](TFileTransferState& state) {
        if (!p.Compression.isEmpty())
            state.Compression = p.Compression;
        if (!lastWrite.isEmpty())
            state.LastWriteTime = lastWrite;
        state.TransferAttempts = p.Attempt;
    });
    const bool locked = record->Facts().FileLocked;
    // This side's host event of the file it sends.
    const auto sentEvent = [&](TZRTCFileTrasnferStatus status, TFT_Event event) {
        return FileTransferHostEvent{.idFile = p.idFile,
                                     .idHost = p.idDest,
                                     .fileSize = record->GetSize(),
                                     .FileName = p.FileName,
                                     .DestPath = p.DestPath,
                                     .TransferType = TTSend,
                                     .FileStatus = status,
                                     .Event = event,
                                     .OnClipboard = p.OnClipboard,
                                     .DragAndDropFile = !p.OnClipboard && !p.OnFileTransfer};
    };
    if (locked) {
        WriteLog(QStringLiteral("[SendFileInfo]:FILE ") + p.FileName + QStringLiteral(" LOCKED ") + p.idFile, false);
        if (p.CallerType == TransferCaller::Sender)
            SetFileInUse(p.idFile, p.idDest, record->Facts().FileName, record->GetSize(), p.OnFileTransfer);
        if (p.CallerType == TransferCaller::Sender || !p.OnClipboard)
            SyncOnHostEventFileTransfer(sentEvent(FTS_FileInUse, TFT_Complete));
    } else {
        if (p.CallerType == TransferCaller::Receiver) {
            _RequestFile.AddOrReplace(record);
            if (!p.OnClipboard)
                SyncOnHostEventFileTransfer(sentEvent(FTS_Transferring, TFT_Add));
        } else if (p.CallerType == TransferCaller::Sender) {
            _FilesInQueue.AddOrReplace(record);
        }
    }
    PeerCommand info;
    info.Command = PeerCommandType::InfoFile;
    info.CallerType = p.CallerType;
    info.FileId = p.idFile;
    info.NChunks = record->GetTotalChunks();
    info.FCheckSum = record->State().Checksum;
    info.FileSize = record->GetSize();
    info.FLastChunkSize = record->Facts().LastChunkSize;
    info.FileInUse = locked;
    info.FileAttribute = record->State().Attribute;
    info.FLastWrite = lastWrite;
    info.FileCompression = p.Compression;
    info.OnFileTransfer = p.OnFileTransfer;
    Send(p.idDest, info);
}

// The source went away between preparation and the peer's request. The receiver of a pull hears
// "FileError"; a push this side started also frees its place here, ends with its error event, and
// tells the receiver, which holds a record for it.
void TZRTCFileTransfer::EndMissingSource(const SendFileInfoParams& p) {
    if (p.CallerType == TransferCaller::Sender) {
        DecFilesInProgress(p.idFile, QStringLiteral("[SendFileInfo]: ") + p.idFile + QStringLiteral(" source missing"));
        RaiseEndEvent({.idFile = p.idFile,
                       .idPeer = p.idDest,
                       .size = 0,
                       .fileName = p.FileName,
                       .destPath = QString(),
                       .type = TTSend,
                       .attributes = 0,
                       .attempts = 1,
                       .onFileTransfer = p.OnFileTransfer,
                       .onClipboard = p.OnClipboard,
                       .status = FTS_FileError,
                       .Caller = p.CallerType});
    } else {
        SetFileInError(p.idFile, p.CallerType);
    }
    PeerCommand error;
    error.Command = PeerCommandType::FileError;
    error.CallerType = p.CallerType;
    error.FileId = p.idFile;
    Send(p.idDest, error);
}

void TZRTCFileTransfer::RefusePeerRequest(const QString& idPeer, const QString& idFile, TransferCaller CallerType,
                                          const QString& what) {
    WriteLog(QStringLiteral("[TZRTCFileTransfer.RefusePeerRequest] ") + idPeer + QLatin1Char(' ') + what, true);
    PeerCommand error;
    error.Command = PeerCommandType::FileError;
    error.CallerType = CallerType;
    error.FileId = idFile;
    Send(idPeer, error);
}

int32_t TZRTCFileTransfer::OpenRecordsOf(const QString& idPeer) {
    int32_t count = 0;
    for (const TFilesControl* list : {&_FilesInQueue, &_RequestFile})
        for (const IFileControlPtr& record : list->ToArray()) count += record->Facts().IdPeer == idPeer ? 1 : 0;
    return count;
}

bool TZRTCFileTransfer::PeerMayUseFilesFreely(const QString& idPeer) {
    return PeerGate::Admits(FindPeer(idPeer).get(), PeerAction::FileFreeUse);
}

// A clipboard file is taken when this side asked the peer for it, or when another process of this
// side prepared the sections it is received into (which it does only for a file it asked for).
bool TZRTCFileTransfer::ClipboardPushAsked(const QString& idPeer, const QString& idFile, const QString& FileName) {
    if (_gate.TakeExpectedClipboardFile(idPeer, FileName))
        return true;
    return SharedMemorySection::openExisting(ClipboardFileSections::dataSectionName(idFile)) != nullptr;
}

QString TZRTCFileTransfer::ClipboardFolder() const {
    QDir temp(TempPath());
    temp.cdUp();
    return temp.filePath(QStringLiteral("ZandrexRemoteClip"));
}

void TZRTCFileTransfer::SendStopToReceiveClipboard(const QString& idPeer, const QString& idFile) {
    PeerCommand stop;
    stop.Command = PeerCommandType::STRECLI;
    stop.FileId = idFile;
    Send(idPeer, stop);
}

void TZRTCFileTransfer::AnswerFolderRequest(const QString& idPeer, const QString& Folder, const QString& DestPath) {
    // The walk may be long (a whole tree): it runs on the peer's worker, never on the thread that
    // delivers the peer's messages, and one peer's walks run one after the other.
    _folderWalks.Add(idPeer, [this, idPeer, Folder, DestPath](const std::stop_token&) {
        WalkRequestedFolder(idPeer, Folder, DestPath);
        return true;
    });
}

void TZRTCFileTransfer::WalkRequestedFolder(const QString& idPeer, const QString& Folder, const QString& DestPath) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    if (!control || !control->GetPeer(idPeer))
        return;
    QStringList lines;
    // A folder this side did not offer is answered as an empty one.
    if (PeerMayUseFilesFreely(idPeer))
        CollectFilesRecursive(Folder, DestPath, lines, QLatin1Char('|'));
    else
        WriteLog(QStringLiteral("[AnswerFolderRequest] refused ") + idPeer + QStringLiteral(" folder not offered ") +
                     OutsideTextForLog(Folder),
                 true);
    QByteArray message("2S");
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        if (message.size() + bytes.size() > kMaxListingBytes) {
            WriteLog(QStringLiteral("[AnswerFolderRequest] listing cut at ") + QString::number(kMaxListingBytes) +
                         QStringLiteral(" bytes"),
                     true);
            break;
        }
        message += bytes;
        _gate.Offer(idPeer, ToLocalPath(line.section(QLatin1Char('|'), 0, 0)));
    }
    uint64_t noChannel = 0;
    control->SecureSendPackToPeer(idPeer, PkT_FileList, QString(), noChannel, false, message, kSecureSendTimeoutMs);
}
