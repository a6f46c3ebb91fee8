// Preparation: the user's (or the peer's) choice of files becomes pending entries that the
// scheduler starts as soon as places allow; each entry wakes it. No pause between entries: a
// folder of ten thousand files is listed in moments.

#include "transport/zrtc_file_transfer.h"

#include "foundation/file_usage_tests.h"
#include "foundation/wire_path.h"
#include "transport/file_control.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QThread>

namespace {

// Clears the flag on every way out of a preparation.
struct PreparingFlag {
    explicit PreparingFlag(std::atomic<bool>& flag) : FFlag(flag) { FFlag.store(true); }
    ~PreparingFlag() { FFlag.store(false); }
    std::atomic<bool>& FFlag;
};

// The direct contents of a folder as full paths, by name. A linked folder is left out, so a link
// back up the tree cannot make the walk endless.
QStringList FolderEntries(const QString& localFolder) {
    QStringList entries;
    const QFileInfoList found =
        QDir(localFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : found) {
        if (info.isSymLink() && info.isDir())
            continue;
        entries.append(info.absoluteFilePath());
    }
    return entries;
}

QString WithSeparator(const QString& folder, const QString& device) {
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + (device == QLatin1String("PC") ? QLatin1Char('\\') : QLatin1Char('/'));
}

}  // namespace

void TZRTCFileTransfer::PrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost,
                                                    const QString& DestPath, const QString& DeviceSource,
                                                    const QString& DeviceDest, bool OnFileTransfer, bool Onclibpard,
                                                    int32_t Attempt) {
    WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] Total File to send ") + QString::number(FilesList.size()) +
                 QStringLiteral(" To host <") + idHost + QStringLiteral("> dest path ") + DestPath,
             false);
    PreparingFlag preparing(_PreparingQueue);
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    const QString ownId = control ? control->GetID() : QString();
    for (const QString& entry : FilesList) {
        const QString local = ToLocalPath(entry);
        WriteLog(QStringLiteral("[PrepareToTransferLocalFiles]: Prepare ") + entry, false);
        if (_StopTransfer.load()) {
            WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] Stop Transfer"), false);
            ResetInfo();
            break;
        }
        const QFileInfo info(local);
        if (local.isEmpty() || !info.exists()) {
            WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] File ") + entry + QStringLiteral(" not found"), true);
            continue;
        }
        if (info.isDir()) {
            const QString folderDest = WithSeparator(WithSeparator(DestPath, DeviceDest) + info.fileName(), DeviceDest);
            WriteLog(QStringLiteral("[PrepareToTransferLocalFiles]: Explode directory ") + entry +
                         QStringLiteral(" dest path ") + folderDest,
                     false);
            const QStringList inner = FolderEntries(local);
            if (!inner.isEmpty())
                PrepareToTransferLocalFiles(inner, idHost, folderDest, DeviceSource, DeviceDest, OnFileTransfer,
                                            Onclibpard, 1);
            continue;
        }
        // The name travels, and names the file, in the wire shape.
        const QString wireName = LocalPathToWire(info.absoluteFilePath());
        const IFileInfoPtr pending = TFileInfo::create({.OnFileTransfer = OnFileTransfer,
                                                        .IdDesktopControl = ownId,
                                                        .FileName = wireName,
                                                        .DestPath = DestPath,
                                                        .Size = info.size(),
                                                        .Host = idHost,
                                                        .Receive = false,
                                                        .DeviceSource = DeviceSource,
                                                        .DeviceDest = DeviceDest,
                                                        .OnClipboard = Onclibpard,
                                                        .DebugMode = _debugOn.load(),
                                                        .ActiveLog = _LogActive.load(),
                                                        .LogPath = LogPath()});
        pending->SetAttempt(Attempt);
        if (IsFileInUse(local)) {
            WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] File ") + wireName + QStringLiteral(" Locked for reading "),
                     false);
            if (OnFileTransfer) {
                SyncOnAddFileToList(*pending);
                SyncOnFileComplete({.idFile = pending->GetID(),
                                    .idHost = idHost,
                                    .fileSize = info.size(),
                                    .FileName = wireName,
                                    .FileStatus = FTS_FileInUse,
                                    .Attempt = 1,
                                    .OnFileTransfer = true});
            }
            if (Onclibpard) {
                WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] File Send SendStopToReceiveClipboard "), false);
                SendStopToReceiveClipboard(idHost, pending->GetID());
            }
        } else {
            if (!_listFiles.Exists(pending->GetID())) {
                _TotalFileToSend.fetch_add(1);
                _TotalBytesToSend.fetch_add(info.size());
            }
            _gate.Offer(idHost, info.absoluteFilePath());  // offered before the peer can ask for it
            _listFiles.AddOrReplace(pending);
            PendingAdded();
            WriteLog(QStringLiteral("[PrepareToTransferLocalFiles] Added ") + pending->GetID() + QLatin1Char(' ') + wireName,
                     false);
            SyncOnAddFileToList(*pending);
        }
    }
    WriteLog(QStringLiteral("[PrepareToTransferLocalFiles]  File To Send: ") + QString::number(_TotalFileToSend.load()) +
                 QLatin1Char('/') + QString::number(_TotalBytesToSend.load()),
             false);
}

void TZRTCFileTransfer::PrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                    const QString& DestPath, const QString& DeviceType,
                                                    bool OnFileTransfer, bool OnClipboard, int32_t Attempt) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    const QString ownId = control ? control->GetID() : QString();
    // The folder here, in the shape both sides compute the identifier from.
    const QString dest = WireFolder(DestPath);
    PreparingFlag preparing(_PreparingQueue);
    const bool fetchesFiles = std::any_of(FilesList.begin(), FilesList.end(),
                                          [](const QString& entry) { return !entry.startsWith(QLatin1Char('.')); });
    if (fetchesFiles)
        _gate.ChooseFolder(idHost, ToLocalPath(dest));
    const QString thread = QString::number(quintptr(QThread::currentThreadId()));
    WriteLog(QStringLiteral("[PrepareToRequestRemoteFiles] ") + thread + QStringLiteral(" Total File selected ") +
                 QString::number(FilesList.size()) + QStringLiteral(" transfer to ") + dest,
             false);
    for (const QString& entry : FilesList) {
        if (_StopTransfer.load()) {
            ResetInfo();
            break;
        }
        const QStringList parts = entry.split(QLatin1Char('|'));
        const QString name = parts.value(0);
        bool isNumber = false;
        int64_t size = parts.value(1).toLongLong(&isNumber);
        if (!isNumber)
            size = 0;
        if (!name.startsWith(QLatin1Char('.'))) {
            const IFileInfoPtr pending = TFileInfo::create({.OnFileTransfer = OnFileTransfer,
                                                            .IdDesktopControl = ownId,
                                                            .FileName = name,
                                                            .DestPath = dest,
                                                            .Size = size,
                                                            .Host = idHost,
                                                            .Receive = true,
                                                            .DeviceSource = DeviceType,
                                                            .DeviceDest = QStringLiteral("PC"),
                                                            .OnClipboard = OnClipboard,
                                                            .DebugMode = _debugOn.load(),
                                                            .ActiveLog = _LogActive.load(),
                                                            .LogPath = LogPath()});
            pending->SetAttempt(Attempt);
            if (!_listFiles.Exists(pending->GetID())) {
                _TotalFileToReceive.fetch_add(1);
                _TotalBytesToReceive.fetch_add(size);
            }
            _listFiles.AddOrReplace(pending);
            PendingAdded();
            SyncOnAddFileToList(*pending);
        } else {
            // The peer's listing puts the folder's files below a folder of the folder's own name
            // here: only that one is chosen, so that the listing cannot drop a file beside it,
            // onto a file of this side nobody was asked about.
            QString folder = name.mid(1);
            while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
                folder.chop(1);
            const QString folderName = SafeBareFileName(folder);
            if (folderName.isEmpty()) {
                WriteLog(QStringLiteral("[PrepareToRequestRemoteFiles] no folder name in ") + name, true);
                continue;
            }
            PeerCommand command;
            command.Command = PeerCommandType::SendMeDir;
            command.Fname = name.mid(1);
            command.DestPath = dest;
            _gate.ChooseFolder(idHost, ToLocalPath(dest) + QLatin1Char('/') + folderName);
            if (!Send(idHost, command))
                WriteLog(QStringLiteral("[PrepareToRequestRemoteFiles] SendMeDir not sent ") + command.Fname, true);
        }
    }
    WriteLog(QStringLiteral("[PrepareToRequestRemoteFiles] ") + thread + QStringLiteral("  File To Receive: ") +
                 QString::number(_TotalFileToReceive.load()) + QLatin1Char('/') + QString::number(_TotalBytesToReceive.load()),
             false);
}

void TZRTCFileTransfer::StartThreadPrepareToTransferLocalFiles(const QStringList& FilesList, const QString& idHost,
                                                               const QString& DestPath, const QString& DeviceSource,
                                                               const QString& DeviceDest, bool OnFileTransfer,
                                                               bool Onclibpard) {
    LaunchTask([=, this](std::stop_token) {
        PrepareToTransferLocalFiles(FilesList, idHost, DestPath, DeviceSource, DeviceDest, OnFileTransfer, Onclibpard, 1);
    });
}

void TZRTCFileTransfer::StartThreadPrepareToRequestRemoteFiles(const QStringList& FilesList, const QString& idHost,
                                                               const QString& DestPath, const QString& DeviceType,
                                                               bool OnFileTransfer, bool OnClipboard) {
    LaunchTask([=, this](std::stop_token) {
        PrepareToRequestRemoteFiles(FilesList, idHost, DestPath, DeviceType, OnFileTransfer, OnClipboard, 1);
    });
}

void TZRTCFileTransfer::StartThreadPrepareListing(const QString& idHost,
                                                  const QList<std::pair<QString, QStringList>>& byFolder,
                                                  const QString& DeviceType) {
    _folderWalks.Add(idHost, [=, this](const std::stop_token& stop) {
        for (const auto& [folder, entries] : byFolder) {
            if (stop.stop_requested())
                break;
            PrepareToRequestRemoteFiles(entries, idHost, folder, DeviceType, true, false, 1);
        }
        return true;
    });
}

bool TZRTCFileTransfer::IsRequestedFolder(const QString& idPeer, const QString& folder) {
    return _gate.IsWithinChosenFolder(idPeer, ToLocalPath(folder));
}

bool TZRTCFileTransfer::IsOfferedFile(const QString& idPeer, const QString& FileName) {
    return _gate.IsOffered(idPeer, ToLocalPath(FileName));
}

void TZRTCFileTransfer::OfferFiles(const QString& idPeer, const QStringList& LocalFiles) {
    for (const QString& file : LocalFiles)
        _gate.Offer(idPeer, ToLocalPath(file));
}

void TZRTCFileTransfer::AcceptFilesInto(const QString& idPeer, const QString& folder) {
    _gate.ChooseFolder(idPeer, ToLocalPath(folder));
}
