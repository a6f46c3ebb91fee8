// Bringing the main window to the front (BringAppToFront, the thread that does it once after the
// first show), the minimised flag, and the close the tray program asks for (CloseFromTaskBar).

#include "companions/pipe_bridge_messages.h"
#include "foundation/app_exit.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "server/outgoing_connection.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/accounts/window_accounts.h"
#include "ui/bring_to_front.h"
#include "ui/foreground_window.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/primary_form.h"

#include <QEvent>
#include <QWindow>

namespace {
void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.BringAppToFront]") + text, false); }
}  // namespace

void TPrimaryForm::StartBringToFront() {
    FBringToFront = std::make_unique<TTHBringToFront>(interfaceHandle<IPipeServicesRole>(), FBridgeRegistered);
}

void TPrimaryForm::JoinEndedHelpers() {
    accounts().EndUpdateInfo();
    if (FBringToFront && FBringToFront->Finished())
        FBringToFront.reset();
}

// The Windows 7 TLS advice of the first execution has no counterpart here.
void TPrimaryForm::BringAppToFront(bool FirstExecution) {
    Q_UNUSED(FirstExecution);
    FSyncCalls->RunAndWait(
        [this] {
            if (!isVisible()) {
                Log(QStringLiteral(" PrimaryForm.Show "));
                show();
            }
            if (FMinimized || isMinimized()) {
                Log(QStringLiteral(" Application.restore "));
                setWindowState(windowState() & ~Qt::WindowMinimized);
                showNormal();
            }
            Log(QStringLiteral(" GF_SendMakeMeForeground"));
            GF_SendMakeMeForeground(uint64_t(winId()));
            // The bridge may be missing or its desktop may refuse: the window raises itself too.
            raise();
            activateWindow();
        },
        [this] { return Alive(); });
}

void TPrimaryForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FMinimized = isMinimized();
}

// With peers connected the window first comes to the front, so that the question about the
// active connections is seen; the close then leaves the gateway as every close does.
void TPrimaryForm::CloseFromTaskBar() {
    try {
        const int peers = FRtcClient ? FRtcClient->CountPeer() : 0;
        if (peers > 0)
            BringAppToFront(false);
        close();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[CloseFromTaskBar] EX ") + CurrentExceptionText(), true);
        EndTheProcess();
    }
}

void TPrimaryForm::SetAppInForeground(uint64_t handle) { RaiseXWindowById(handle); }
