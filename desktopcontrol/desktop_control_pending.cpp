// The operations whose work is still to come (peer commands, monitors,
// input lock, files). Until then each logs its name (debug only) and gives its
// failure value, so that every caller already reaches the component through its final interface.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/desktop_event_thread.h"

#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/video_rec_class.h"
#include "transport/peer_command_json.h"
#include "transport/peer_interface.h"

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

QString PeerText(const TPeerRef& Sender) { return Sender ? Sender->GetIdPeer() : QStringLiteral("(none)"); }

// What arrived is logged (debug only): the peer and the size, so that a session can be followed
// in the log until each handler does its work.
QString ReceivedLine(const char* Handler, const TPeerRef& Sender, qsizetype Size) {
    return QStringLiteral("[%1] %2 %3 bytes").arg(QLatin1String(Handler), PeerText(Sender)).arg(Size);
}

}  // namespace

// --- The client's events whose work is still to come (the received file lists) ------------------

void TZRTCDesktopControl::ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesList", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesToDelete(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesToDelete", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesDeleted(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesDeleted", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesListFOO(const TPeerRef& Sender, QChar, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesListFOO", Sender, Data.size()), false, false);
}

// --- Monitors and host status, controller side ---------------------------------------------------
void TZRTCDesktopControl::SetScreenResolutions(const QString&, const std::vector<TZRTCScreenResolution>&) {
    NotYet("SetScreenResolutions");
}
void TZRTCDesktopControl::ViewerOnChangeMonitorResolution(const QString&, int32_t, int32_t) {
    NotYet("ViewerOnChangeMonitorResolution");
}
void TZRTCDesktopControl::SetGUIState(const QString&, bool) { NotYet("SetGUIState"); }
void TZRTCDesktopControl::SetCursorView(const QString&, const TCursorView&) { NotYet("SetCursorView"); }

// --- Recorder library --------------------------------------------------------------------------
void TZRTCDesktopControl::SetVideoRecorderDLLPath(const QString& path) {
    QString error;
    if (TVideoRecClass::InitializeWrapper(path, error)) {
        FVideRecorderDLLLoaded.store(true);
        return;
    }
    WriteLog(QStringLiteral("[TZRTCDesktopControl.SetVideoRecorderDLLPath] Error InitializeWrapper in ") + path +
                 QStringLiteral(" : ") + error,
             false, false);
}

// --- Remote files ------------------------------------------------------------------------------
void TZRTCDesktopControl::GetFileList(const QString&, const QString&) { NotYet("GetFileList"); }
void TZRTCDesktopControl::RenameFileOrDir(const QString&, const QString&, const QString&) { NotYet("RenameFileOrDir"); }
void TZRTCDesktopControl::DeleteFileOrDir(const QString&, const QString&) { NotYet("DeleteFileOrDir"); }
void TZRTCDesktopControl::DeleteFilesOrDirectory(const QString&, const QStringList&) { NotYet("DeleteFilesOrDirectory"); }
void TZRTCDesktopControl::DeleteFilesOrDirectoryOO(const QString&, const QStringList&) {
    NotYet("DeleteFilesOrDirectoryOO");
}
void TZRTCDesktopControl::Makedir(const QString&, const QString&) { NotYet("Makedir"); }
void TZRTCDesktopControl::SendDirecotryFilesListToPeer(const QString&, const QString&) {
    NotYet("SendDirecotryFilesListToPeer");
}
void TZRTCDesktopControl::SendDirectoryFilesListToPeerOO(const QString&, const QString&) {
    NotYet("SendDirectoryFilesListToPeerOO");
}
void TZRTCDesktopControl::FileRename(const QString&, const QString&, const QString&) { NotYet("FileRename"); }
void TZRTCDesktopControl::FileIsRemoved(const QString&, const QString&) { NotYet("FileIsRemoved"); }
void TZRTCDesktopControl::FilesIsRemoved(const QString&, const QString&) { NotYet("FilesIsRemoved"); }
void TZRTCDesktopControl::DeleteFiles(const QString&, const QString&) { NotYet("DeleteFiles"); }
void TZRTCDesktopControl::CreateDirectory(const QString&, const QString&) { NotYet("CreateDirectory"); }
void TZRTCDesktopControl::DirIsCreated(const QString&, const QString&) { NotYet("DirIsCreated"); }
QByteArray TZRTCDesktopControl::MakePakToSendList(const QStringList&, QChar) { NotYet("MakePakToSendList"); return {}; }
QByteArray TZRTCDesktopControl::MakePakToSendList00(const QStringList&, QChar) {
    NotYet("MakePakToSendList00");
    return {};
}

// --- File transfer -----------------------------------------------------------------------------
bool TZRTCDesktopControl::WriteFileChunk(const QString&, const QByteArray&, int32_t, TransferCaller, QString&) {
    NotYet("WriteFileChunk");
    return false;
}
TZRTCFileTrasnferStatus TZRTCDesktopControl::FileTransferStatus(const QString&, TransferCaller) {
    NotYet("FileTransferStatus");
    return FTS_FileError;
}
void TZRTCDesktopControl::RequestFile(const TRequestFileArgs&) { NotYet("RequestFile"); }
void TZRTCDesktopControl::ReqFileChunk(const QString&, const QString&, TransferCaller, int32_t) { NotYet("ReqFileChunk"); }
void TZRTCDesktopControl::DoSendFileInfo(const TSendFileInfoArgs&) { NotYet("DoSendFileInfo"); }
void TZRTCDesktopControl::DoSendMeDir(const QString&, const QString&, const QString&) { NotYet("DoSendMeDir"); }
void TZRTCDesktopControl::DoRequestFile(const TDoRequestFileArgs&) { NotYet("DoRequestFile"); }
void TZRTCDesktopControl::DoSetFileInUse(const TSetFileInUseArgs&) { NotYet("DoSetFileInUse"); }
void TZRTCDesktopControl::DoStartRequestChunks(const TStartRequestChunksArgs&) { NotYet("DoStartRequestChunks"); }
void TZRTCDesktopControl::DoSendFileChunk(const QString&, const QString&, int32_t, const QString&, TransferCaller) {
    NotYet("DoSendFileChunk");
}
void TZRTCDesktopControl::DoCheckusumSetOK(const QString&, const QString&, int32_t, TransferCaller) {
    NotYet("DoCheckusumSetOK");
}
void TZRTCDesktopControl::DoFileTransferComplete(const QString&, const QString&, TransferCaller) {
    NotYet("DoFileTransferComplete");
}
void TZRTCDesktopControl::DoSetFileInVerifingStatus(const QString&, const QString&, TransferCaller) {
    NotYet("DoSetFileInVerifingStatus");
}
void TZRTCDesktopControl::DoVerFileFailed(const QString&, const QString&, bool, TransferCaller) {
    NotYet("DoVerFileFailed");
}
void TZRTCDesktopControl::DoStopTransferFile(const QString&, const QString&) { NotYet("DoStopTransferFile"); }
void TZRTCDesktopControl::DoIsVerifyEnded(const QString&, const QString&, TransferCaller) { NotYet("DoIsVerifyEnded"); }
void TZRTCDesktopControl::DoFileTransferInError(const QString&, const QString&, TransferCaller) {
    NotYet("DoFileTransferInError");
}
void TZRTCDesktopControl::DoSendFile(const QString&, const QString&, TransferCaller) { NotYet("DoSendFile"); }
void TZRTCDesktopControl::DoSetFileTrasferProgres(const TFileTransferProgress&) { NotYet("DoSetFileTrasferProgres"); }
void TZRTCDesktopControl::DoSendPathToForm(const QString&, const QString&) { NotYet("DoSendPathToForm"); }
void TZRTCDesktopControl::DoSendClipboard(const QString&) { NotYet("DoSendClipboard"); }

