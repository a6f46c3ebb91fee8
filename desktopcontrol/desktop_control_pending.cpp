// The operations whose work is still to come (peer commands, monitors,
// input lock, files, printing). Until then each logs its name (debug only) and gives its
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

// --- The client's events ---------------------------------------------------------------------

// A call that arrives on the main thread is handed to a one-shot thread, which makes it again.
void TZRTCDesktopControl::ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) {
    if (const auto json = JSON_ParseText(Data); json && json->is_object()) {
        ClientWebRTCReceiveDataJSON(Sender, *json);
        return;
    }
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThreadOLD(weak_from_this(), Sender, Data));
        return;
    }
    WriteLog(ReceivedLine("ClientWebRTCReceiveData", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) {
    if (IsMainThread()) {
        StartOneShot(TTHReceiveDataThread(weak_from_this(), Sender, QString::fromStdString(JSON.dump())));
        return;
    }
    WriteLog(ReceivedLine("ClientWebRTCReceiveDataJSON", Sender, 0), false, false);
}
void TZRTCDesktopControl::ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame,
                                                  int32_t Rotation, const QString& id, int32_t width, int32_t height) {
    if (IsMainThread()) {
        StartOneShot(TZRTCRenderFrameThread(weak_from_this(), {Sender, Local, YuvFrame, Rotation, id, width, height}));
        return;
    }
    WriteLog(QStringLiteral("[ClientWebRTCRenderFrame] %1 %2 %3x%4").arg(id).arg(Local).arg(width).arg(height), false,
             false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveDataByte(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveDataByte", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesList", Sender, Data.size()), false, false);
}
// A view-only controller's input goes nowhere; the others' is queued for the input worker.
void TZRTCDesktopControl::ClientWebRTCReceiveDesktopEvent(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender || Sender->Info().OnlyWieving || !FDesktopEvent)
        return;
    const QString id = Sender->GetIdPeer();
    FIDControlLastAction = id;
    FDesktopEvent->DoEventUtf8(Data, id);
}
void TZRTCDesktopControl::ClientWebRTCReceiveCliBoard(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveCliBoard", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveCliBoardHDROP(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveCliBoardHDROP", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveChatMessage(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveChatMessage", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveCustomScreenIcon(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveCustomScreenIcon", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCStatusChanged(const TPeerRef& Sender, TWebrtcState State) {
    WriteLog(QStringLiteral("[ClientWebRTCStatusChanged] %1 %2").arg(PeerText(Sender)).arg(int(State)), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesToDelete(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesToDelete", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesDeleted(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesDeleted", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesToSend(const TPeerRef& Sender, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesToSend", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFilesListFOO(const TPeerRef& Sender, QChar, const QByteArray& Data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFilesListFOO", Sender, Data.size()), false, false);
}
void TZRTCDesktopControl::ClientWebRTCReceiveFileToPrint(const TPeerRef& Sender, const QString&, int32_t, int32_t,
                                                         int32_t, const QString&, const QByteArray& data) {
    WriteLog(ReceivedLine("ClientWebRTCReceiveFileToPrint", Sender, data.size()), false, false);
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
void TZRTCDesktopControl::DoWriteChunkReceived(const TPeerRef&, const QByteArray&) { NotYet("DoWriteChunkReceived"); }

// --- Remote printing ---------------------------------------------------------------------------
void TZRTCDesktopControl::DoRequestChunkFileToPrint(const QString&, const QString&, int64_t, int32_t) {
    NotYet("DoRequestChunkFileToPrint");
}
void TZRTCDesktopControl::DoRequestFileToPrint(const QString&, const QString&, int64_t, int32_t) {
    NotYet("DoRequestFileToPrint");
}
void TZRTCDesktopControl::DoSendChunkOfFileToPrint(const QString&, const QString&, int32_t) {
    NotYet("DoSendChunkOfFileToPrint");
}
void TZRTCDesktopControl::DoAbortFilteToPrint(const QString&) { NotYet("DoAbortFilteToPrint"); }
void TZRTCDesktopControl::DoOnSendFileToPrint(const QString&, const QString&, bool, bool) { NotYet("DoOnSendFileToPrint"); }
std::shared_ptr<TTFileToPrint> TZRTCDesktopControl::GetFileToPrint(const QString&) {
    NotYet("GetFileToPrint");
    return nullptr;
}
bool TZRTCDesktopControl::AddFileToPrint(const std::shared_ptr<TTFileToPrint>&) { NotYet("AddFileToPrint"); return false; }
bool TZRTCDesktopControl::EditFileToPrint(const std::shared_ptr<TTFileToPrint>&) { NotYet("EditFileToPrint"); return false; }
bool TZRTCDesktopControl::DeleteFileToPrintID(const QString&, QString&) { NotYet("DeleteFileToPrintID"); return false; }
bool TZRTCDesktopControl::RemoveAllFileToPrint() { NotYet("RemoveAllFileToPrint"); return false; }
bool TZRTCDesktopControl::RemoveAllFileToPrintToPeer(const QString&) { NotYet("RemoveAllFileToPrintToPeer"); return false; }
void TZRTCDesktopControl::SendEndFileToPrint(const QString&, const TPeerRef&, QChar) { NotYet("SendEndFileToPrint"); }
void TZRTCDesktopControl::DoOnReceiveFileToPrint(const QString&, const QString&, const QString&, TFileToPrintStatus,
                                                 const QByteArray&) {
    NotYet("DoOnReceiveFileToPrint");
}
void TZRTCDesktopControl::DoOnSendingfileToPrint(const QString&, const QString&, TFileToPrintStatus, int32_t, int32_t,
                                                 int32_t) {
    NotYet("DoOnSendingfileToPrint");
}
