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


// --- Monitors and host status, controller side ---------------------------------------------------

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
