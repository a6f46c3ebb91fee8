// The main window's closing (FormCloseQuery) and the program's termination (AppTerminate). The
// waits run the event loop and read the replaceable clock.

#include "companions/tray_messages.h"
#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "platform/clock.h"
#include "server/server_hub.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/console_agent_close.h"
#include "ui/message_functions.h"
#include "ui/primary_form.h"
#include "ui/wallpaper.h"
#include "viewerlink/desktop_viewer_links.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

constexpr int kAnswerYes = 1;

void Log(const QString& text, bool forced = false) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.FormCloseQuery]") + text, forced);
}

}  // namespace

bool TPrimaryForm::Ask(const QString& title, const QString& text) {
    return FAsk ? FAsk(title, text) : MU_AskConfirm(title, text) == kAnswerYes;
}

void TPrimaryForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TPrimaryForm::WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, int(PrimaryFormCloseSeams::kPollStep.count()));
        Clock::sleepFor(PrimaryFormCloseSeams::kPollStep);
    }
    return true;
}

void TPrimaryForm::EndTheProcess() {
    if (FCloseSeams.endProcess)
        return FCloseSeams.endProcess();
    AppExit(0);
}

// False when the save did not end in time: the process is ended then, without leaving the gateway.
bool TPrimaryForm::WaitForSettingsSave() {
    if (!_waitForCloseApp) {
        Log(QStringLiteral(" no wait"));
        return true;
    }
    ShowWallpaper();
    Log(QStringLiteral(" waiting other tasks "));
    if (!WaitPumping([this] { return !_waitForCloseApp; }, PrimaryFormCloseSeams::kSaveWait)) {
        EndTheProcess();
        return false;
    }
    Log(QStringLiteral(" end other tasks "));
    return true;
}

// The window's own viewer links unless a test stands in for them; the seams may be set before or
// after the creation made the links.
int TPrimaryForm::OpenViewerCount() const {
    if (FCloseSeams.viewerCount)
        return FCloseSeams.viewerCount();
    return FViewerLinks ? FViewerLinks->ViewerCount() : 0;
}

void TPrimaryForm::SendDisconnectToViewers() {
    if (FCloseSeams.sendDisconnectToViewers)
        FCloseSeams.sendDisconnectToViewers();
    else if (FViewerLinks)
        FViewerLinks->SendDisconnectToAll();
}

bool TPrimaryForm::ConfirmWithActiveConnections() {
    const int viewers = OpenViewerCount();
    const int peers = FRtcClient ? FRtcClient->CountPeer() : 0;
    if (viewers == 0 && peers == 0)
        return true;
    const QString title = QStringLiteral("Warning");
    const QString text = QStringLiteral("There are active connections. Close the program anyway?");
    if (!Ask(title, text))
        return false;
    if (viewers > 0)
        DisconnectViewers();
    return true;
}

// Each viewer is asked to disconnect and close; they get 10 s to go, no more.
void TPrimaryForm::DisconnectViewers() {
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SendDisconnectToViewers();
        WaitPumping([this] { return OpenViewerCount() == 0; }, PrimaryFormCloseSeams::kViewersWait);
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        Log(QStringLiteral(" EX ") + CurrentExceptionText());
    }
}

bool TPrimaryForm::FormCloseQuery() {
    if (!WaitForSettingsSave())
        return false;
    if (GV_StartedAsService && !GV_AppTerminating) {
        hide();
        const QString name = GF_GetProgramName();
        const QString title = name + QLatin1Char(' ') + GV_VersionFull.get();
        const QString text = LF_TradStrArgs(QStringLiteral("@1 running as service and minimized"), {name});
        if (FCloseSeams.balloon)
            FCloseSeams.balloon(title, text);
        else
            GF_ShowTrayIconBalloon(title, text, -1, QStringLiteral("bi_none"));
        return false;
    }
    if (!ConfirmWithActiveConnections())
        return false;
    ShowWallpaper();
    GV_AppTerminating = true;
    Log(QStringLiteral(" hide all window"));
    Log(QStringLiteral(" hide"));
    hide();
    LeaveAndEnd();
    return true;
}

void TPrimaryForm::LeaveAndEnd() {
    DisconnectFromGateway(CT_TReasonsToDisconnect::toDisconnect);
    TellConsoleAgentOfClose(FCloseSeams.consoleAgent);
    Log(QStringLiteral(" TIF_RemoveTrayIcon"));
    _CloseAllTask = true;
    Log(QStringLiteral(" FreeAndNil( _ControlConnected )"));
    Log(QStringLiteral(" GF_ClosePipe "));
    GF_ClosePipe();
    // The bridge gets a moment to read its close request.
    Clock::sleepFor(std::chrono::milliseconds(100));
    EndTheProcess();
}

void TPrimaryForm::AppTerminate() {
    try {
        GV_AppTerminating = true;
        hide();
        StopAllThreads();
        GF_WriteLog(QStringLiteral("[AppTerminate] Disconnect host from gateway"), false);
        DisconnectFromGateway(CT_TReasonsToDisconnect::toDisconnect);
        GF_WriteLog(QStringLiteral("[AppTerminate] Host disconnected"), false);
        GF_ClosePipe();
        Clock::sleepFor(std::chrono::milliseconds(100));
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TFRM_MAINFORM.AppTerminate] ( exception ) error raised, with message : ") +
                        CurrentExceptionText(),
                    false);
    }
    EndTheProcess();
}
