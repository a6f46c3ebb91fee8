// The window's reactions to its session: display changes, session changes (logon, unlock,
// logoff, end), the "@" alias shortcut, and the refresh before it is shown.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/display_settings_update.h"
#include "server/server_hub.h"
#include "transport/thread_event_queue.h"
#include "ui/alias_shortcut.h"
#include "ui/display_change_reaction.h"
#include "ui/home/home_page.h"
#include "ui/primary_form.h"
#include "ui/session_change_reaction.h"
#include "ui/show_information.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
void LogException() {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.WndProc]  - EX ") + CurrentExceptionText(), true);
}
}  // namespace

void TPrimaryForm::StartWindowEvents() {
    FWindowEvents = std::make_unique<WindowEvents>(
        std::move(FWindowEventSeams.sessionEvents), GV_SessionID.load(), FWindowEventSeams.displayName,
        [this](int32_t width, int32_t height) { OnDisplayChange(width, height); },
        [this](SessionChange change) { OnSessionChange(change); });
}

int32_t TPrimaryForm::ControllersConnected() const {
    return RTCDesktopControl ? RTCDesktopControl->GetControls().Count() : 0;
}

void TPrimaryForm::OnDisplayChange(int32_t width, int32_t height) {
    try {
        DisplayChangeParts parts{
            .monitors = FWindowEventSeams.monitors,
            .controllersConnected = [this] { return ControllersConnected(); },
            .sendMonitorsUpdate =
                [this](int32_t active) {
                    if (RTCDesktopControl)
                        RTCDesktopControl->SendMonitorsUpdate(active);
                },
            .sendChangeResolution =
                [this](int32_t newWidth, int32_t newHeight) {
                    if (RTCDesktopControl)
                        RTCDesktopControl->SendChangeResolution(newWidth, newHeight);
                },
            .updateDisplaySettings =
                [this] {
                    if (FServerHub)
                        UpdateDisplaySettings(*FServerHub);
                },
        };
        if (!parts.monitors)
            parts.monitors = [this] {
                return RTCDesktopControl ? RTCDesktopControl->MonitorInfo() : std::vector<ZRTCMonitor>{};
            };
        ReactToDisplayChange(width, height, parts);
    } catch (...) {
        LogException();
    }
}

void TPrimaryForm::OnSessionChange(SessionChange change) {
    try {
        ReactToSessionChange(change, {.readSessionInfo = FWindowEventSeams.readSessionInfo,
                                      .restartSignalling =
                                          [this] {
                                              if (FServerHub)
                                                  FServerHub->ReconnectToSocketServer();
                                          },
                                      .controllersConnected = [this] { return ControllersConnected(); },
                                      .closePipe = FWindowEventSeams.closePipe,
                                      .endProcess = FWindowEventSeams.endProcess});
    } catch (...) {
        LogException();
    }
}

void TPrimaryForm::keyPressEvent(QKeyEvent* event) {
    const AliasShortcutParts parts{.ask = FWindowEventSeams.aliasPrompt,
                                   .lookUp = FWindowEventSeams.aliasLookUp,
                                   .connect =
                                       [this](const QString& groupedId) {
                                           FWidgets.ed_IDTargetHost->setText(groupedId);
                                           FWidgets.scGPPasswordEdit_HomeConnect->setFocus();
                                           ClickConnettiButton(FWidgets.BT_connetti);
                                       }};
    if (HandleAliasShortcut(*event, focusWidget(), parts)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The lists and panels it would refresh belong to parts of the window that fill them themselves
// when they are shown; what remains is the instance's record in the log.
void TPrimaryForm::SetFormInormationforShow() {
    FQueuedCalls->Post(
        [this] { RefreshInformationForShow({.refreshBrandingPanels = [this] { FHome->RefreshBrandingPanels(); }}); });
}
