#include "transport/zrtc_file_transfer.h"

#include "foundation/program_version.h"
#include "foundation/wire_path.h"
#include "foundation/zrtc_txt_file_log.h"
#include "platform/data_roots.h"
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
    : _tempPath(DefaultTempPath()), _version(OwnVersionText()), _eventContext(std::make_unique<ThreadEventQueue>()) {
    if (StartSchedulerNow)
        StartScheduler();
}

TZRTCFileTransfer::~TZRTCFileTransfer() {
    _StopTransfer.store(true);
    _terminateAllThread.store(true);
    if (THStartTransfer.joinable()) {
        THStartTransfer.request_stop();
        THStartTransfer.join();
    }
    _chunkRequests.StopAndWait();
    _tasks.StopAndWait();
    ClearRequestFileList();
    ClearFileInQueueList();
    std::lock_guard lock(_settingsLock);
    if (_logControl)
        _logControl->Drain(std::chrono::seconds(2));
}

void TZRTCFileTransfer::StartScheduler() {
    if (!THStartTransfer.joinable())
        THStartTransfer = std::jthread([this](std::stop_token stop) { SchedulerLoop(stop); });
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

QChar TZRTCFileTransfer::ReceivingList(QChar CallerType) {
    if (CallerType == QLatin1Char('C'))
        return QLatin1Char('Q');
    if (CallerType == QLatin1Char('H'))
        return QLatin1Char('R');
    return {};
}

QChar TZRTCFileTransfer::SendingList(QChar CallerType) {
    if (CallerType == QLatin1Char('C'))
        return QLatin1Char('R');
    if (CallerType == QLatin1Char('H'))
        return QLatin1Char('Q');
    return {};
}

QString TZRTCFileTransfer::StatusWord(TZRTCFileTrasnferStatus status) {
    static const char* const words[] = {"Transferring", "Completed", "Verifying", "FileError", "Cancelled", "FileInUse"};
    return QLatin1String(words[std::min<int>(status, 5)]);
}

TFilesControl* TZRTCFileTransfer::ListFor(QChar ListType) {
    if (ListType == QLatin1Char('Q'))
        return &_FilesInQueue;
    if (ListType == QLatin1Char('R'))
        return &_RequestFile;
    return nullptr;
}

IFileControlPtr TZRTCFileTransfer::TryGetFileInfo(QChar ListType, const QString& IdFile) {
    IFileControlPtr record;
    if (TFilesControl* list = ListFor(ListType))
        list->TryGetControl(IdFile, record);
    return record;
}

IFileControlPtr TZRTCFileTransfer::RemoveFileInfo(QChar ListType, const QString& IdFile) {
    TFilesControl* list = ListFor(ListType);
    if (!list)
        return nullptr;
    WriteLog(ListType == QLatin1Char('Q') ? QStringLiteral("[RemoveFileInfo] _FilesInQueue.LockList ")
                                          : QStringLiteral("[RemoveFileInfo] _RequestFile.LockList "),
             false);
    return list->RemoveById(IdFile);
}

std::shared_ptr<IPeer> TZRTCFileTransfer::FindPeer(const QString& idPeer) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    return control ? control->GetPeer(idPeer) : nullptr;
}

bool TZRTCFileTransfer::Send(const QString& idPeer, const PeerCommand& command, QString* sentText,
                             PeerCommandForm form) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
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

// A place among the files in progress is freed; never below 0, so a late or doubled end cannot
// let more files run than the limit allows.
void TZRTCFileTransfer::DecFilesInProgress(const QString& reason) {
    int32_t current = _numFileInQueue.load();
    while (current > 0 && !_numFileInQueue.compare_exchange_weak(current, current - 1)) {
    }
    WriteLog(reason + QStringLiteral(" NumFileInQueue: ") + QString::number(_numFileInQueue.load()), false);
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
