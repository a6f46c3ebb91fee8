#include "transport/zrtc_file_transfer.h"

#include "foundation/program_version.h"
#include "foundation/wire_path.h"
#include "foundation/zrtc_txt_file_log.h"
#include "platform/data_roots.h"
#include "transport/file_chunk_receiver.h"
#include "transport/file_chunk_requests.h"
#include "transport/file_transfer_completion.h"
#include "transport/file_transfer_scheduler.h"
#include "transport/off_thread_release.h"
#include "transport/peer_command_sender.h"
#include "transport/peer_interface.h"

#include <QDir>

namespace {

// The folder of the temporary files of received files, with a trailing separator.
QString DefaultTempPath() {
    return QDir(DataRoots::tempFolder()).filePath(QStringLiteral("ZandrexRemoteTemp")) + QLatin1Char('/');
}

QString OwnVersionText() {
    const CT_ProgramVersionInfo v = OwnProgramVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

}  // namespace

QString WireFolder(const QString& folder) {
    return folder.startsWith(QLatin1Char('/')) ? LocalPathToWire(folder) : folder;
}

TZRTCFileTransfer::TZRTCFileTransfer(bool StartSchedulerNow)
    : _tempPath(DefaultTempPath()),
      _version(OwnVersionText()),
      _eventContext(std::make_unique<ThreadEventQueue>()),
      _scheduler(std::make_unique<FileTransferScheduler>(FileTransferScheduler::Needs{
          .Pending = _listFiles,
          .PeerTakesJson =
              [this](const QString& idPeer) {
                  const std::shared_ptr<ITransferSession> control = DesktopControl();
                  return control && control->PeerAcceptJSON(idPeer);
              },
          .SendFile = [this](const SendFileParams& p) { return SendFile(p); },
          .RequestFile = [this](const RequestFileParams& p) { RequestFile(p); },
          .Listed =
              [this](const QString& idFile) {
                  return TryGetFileInfo(TransferList::Queue, idFile) || TryGetFileInfo(TransferList::Request, idFile);
              },
          .RaiseEndEvent = [this](const TransferEndParams& p) { RaiseEndEvent(p); },
          .OnPass =
              [this] {
                  EndStalledPushes();
                  EndFilesOfLostPeers();
                  CloseEndedChannels(false);
              },
          .WriteLog = Basics().WriteLog,
          .TakeUpLimit = kPushStallLimit})),
      _chunkRequests(std::make_unique<FileChunkRequests>(Basics())),
      _completion(std::make_unique<FileTransferCompletion>(Basics(), _chunkWrites)),
      _receiver(std::make_unique<FileChunkReceiver>(FileChunkReceiver::Needs{
          .Basics = Basics(),
          .Writes = _chunkWrites,
          .Requests = *_chunkRequests,
          .Completion = *_completion,
          .BytesReceived = _BytesReceived,
          .AskForPush = [this](const QString& idDest, const QString& idFile,
                               TransferCaller CallerType) { SendRequestStartFileTransfer(idDest, idFile, CallerType); },
          .RaiseReceiveBytes =
              [this](const QString& idFile, int64_t BytesReceived, int64_t fileSize, int64_t Total,
                     bool OnFileTransfer) { SyncOnReceiveBytes(idFile, BytesReceived, fileSize, Total, OnFileTransfer); },
          .RaiseHostEvent = [this](const FileTransferHostEvent& p) { SyncOnHostEventFileTransfer(p); },
          .PushStallLimit = kPushStallLimit})) {
    if (StartSchedulerNow)
        StartScheduler();
}

TZRTCFileTransfer::~TZRTCFileTransfer() {
    _StopTransfer.store(true);
    _scheduler->Stop();
    CloseEndedChannels(true);
    _chunkRequests->StopAndWait();
    _pushes.StopAndWait();
    _steps.StopAndWait();
    _folderWalks.StopAndWait();
    _tasks.StopAndWait();
    _completion->StopAndWait();
    ClearRequestFileList();
    ClearFileInQueueList();
    std::lock_guard lock(_settingsLock);
    if (_logControl)
        _logControl->Drain(std::chrono::seconds(2));
}

FileTransferBasics TZRTCFileTransfer::Basics() {
    return {.WriteLog = [this](const QString& msg, bool Error) { WriteLog(msg, Error); },
            .TryGetFileInfo = [this](TransferList ListType,
                                     const QString& idFile) { return TryGetFileInfo(ListType, idFile); },
            .Send = [this](const QString& idPeer, const PeerCommand& command) { return Send(idPeer, command); },
            .FindPeer = [this](const QString& idPeer) { return FindPeer(idPeer); },
            .DeleteFileFromList = [this](const QString& idFile, TZRTCFileTrasnferStatus status, TransferList ListType,
                                         TransferCaller Caller) { DeleteFileFromList(idFile, status, ListType, Caller); }};
}

void TZRTCFileTransfer::StartScheduler() { _scheduler->Start(); }

void TZRTCFileTransfer::SetNumFileInQueue(int32_t value) { _scheduler->SetFilesInProgress(value); }

int32_t TZRTCFileTransfer::GetnumFileInQueue() { return _scheduler->FilesInProgress(); }

void TZRTCFileTransfer::DecFilesInProgress(const QString& idFile, const QString& reason) {
    _scheduler->Release(idFile, reason);
}

void TZRTCFileTransfer::PendingAdded() { _scheduler->Wake(); }

QStringList TZRTCFileTransfer::IdsIn(TransferList ListType) {
    QStringList ids;
    if (TFilesControl* list = ListFor(ListType))
        for (const IFileControlPtr& record : list->ToArray()) ids.append(record->Facts().Id);
    return ids;
}

void TZRTCFileTransfer::SetLogPath(const QString& value) {
    std::lock_guard lock(_settingsLock);
    _LogPath = value;
}

QString TZRTCFileTransfer::LogPath() const {
    std::lock_guard lock(_settingsLock);
    return _LogPath;
}

void TZRTCFileTransfer::SetLogActive(bool value) {
    std::lock_guard lock(_settingsLock);
    _LogActive.store(value);
    if (value && !_logControl)
        _logControl = std::make_unique<ZRTC::TTxtFileLog>(_LogPath + QStringLiteral("ZRTC_FileTr"), QStringLiteral(".log"), true);
}

QString TZRTCFileTransfer::TempPath() const {
    std::lock_guard lock(_settingsLock);
    return _tempPath;
}

void TZRTCFileTransfer::SetTempPath(const QString& value) {
    std::lock_guard lock(_settingsLock);
    _tempPath = value;
}

void TZRTCFileTransfer::WriteLog(const QString& msg, bool Error) {
    if (!_LogActive.load() || !(Error || _debugOn.load()))
        return;
    std::lock_guard lock(_settingsLock);
    if (_logControl)
        _logControl->Log(msg);
}

QString TZRTCFileTransfer::StatusWord(TZRTCFileTrasnferStatus status) {
    static const char* const words[] = {"Transferring", "Completed", "Verifying", "FileError", "Cancelled", "FileInUse"};
    return QLatin1String(words[std::min<int>(status, 5)]);
}

TFilesControl* TZRTCFileTransfer::ListFor(TransferList ListType) {
    switch (ListType) {
    case TransferList::Queue: return &_FilesInQueue;
    case TransferList::Request: return &_RequestFile;
    default: return nullptr;
    }
}

IFileControlPtr TZRTCFileTransfer::TryGetFileInfo(TransferList ListType, const QString& IdFile) {
    IFileControlPtr record;
    if (TFilesControl* list = ListFor(ListType))
        list->TryGetControl(IdFile, record);
    return record;
}

IFileControlPtr TZRTCFileTransfer::RemoveFileInfo(TransferList ListType, const QString& IdFile) {
    TFilesControl* list = ListFor(ListType);
    if (!list)
        return nullptr;
    WriteLog(ListType == TransferList::Queue ? QStringLiteral("[RemoveFileInfo] _FilesInQueue.LockList ")
                                          : QStringLiteral("[RemoveFileInfo] _RequestFile.LockList "),
             false);
    return list->RemoveById(IdFile);
}

std::shared_ptr<ITransferSession> TZRTCFileTransfer::DesktopControl() const {
    struct Hold {
        std::shared_ptr<const TZRTCFileTransfer> engine;  // let go after the component
        std::shared_ptr<ITransferSession> control;
    };
    auto hold = std::make_shared<Hold>();
    {
        std::lock_guard lock(_controlLock);
        hold->control = _DesktopControl.lock();
    }
    if (!hold->control)
        return nullptr;
    hold->engine = weak_from_this().lock();  // none while the engine is being destroyed
    ITransferSession* const control = hold->control.get();
    return std::shared_ptr<ITransferSession>(control, [hold = std::move(hold)](ITransferSession*) mutable {
        ReleaseOffThread(std::move(hold));
    });
}

std::shared_ptr<IPeer> TZRTCFileTransfer::FindPeer(const QString& idPeer) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    return control ? control->GetPeer(idPeer) : nullptr;
}

bool TZRTCFileTransfer::Send(const QString& idPeer, const PeerCommand& command, QString* sentText,
                             PeerCommandForm form) {
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    return control && SendPeerCommand(*control, idPeer, command, form, sentText);
}

void TZRTCFileTransfer::LaunchTask(std::function<void(std::stop_token)> task) {
    _tasks.Launch([this, task = std::move(task)](std::stop_token stop) {
        try {
            task(stop);
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("[TZRTCFileTransfer.Task] EX ") + QString::fromUtf8(e.what()), true);
        }
    });
}

void TZRTCFileTransfer::ResetInfo() {
    _BytesSended.store(0);
    _BytesReceived.store(0);
    _TotalBytesToSend.store(0);
    _TotalBytesToReceive.store(0);
    _TotalFileToSend.store(0);
    _TotalFileToReceive.store(0);
    _StopTransfer.store(false);
    _PreparingQueue.store(false);
    _listFiles.Clear();
}
