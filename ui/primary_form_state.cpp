// The main window's status parts: the busy bar, the caption buttons, and the link's state: it keeps the display, and a thread's SetFormStatus
// runs on the main thread while the caller waits (given up when the window ends meanwhile).

#include "transport/thread_event_queue.h"
#include "ui/busy_indicator.h"
#include "ui/caption_buttons.h"
#include "ui/connection_state_display.h"
#include "ui/home/home_identity.h"
#include "ui/home/home_page.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/primary_form.h"

void TPrimaryForm::MakeStatusWidgets() {
    FBusy = std::make_unique<BusyIndicator>(FWidgets.scGPPanelContainerThreadBar);
    FSyncCalls = std::make_unique<MainThreadSyncCalls>();
    FQueuedCalls = std::make_unique<ThreadEventQueue>();
    FStateDisplay = std::make_unique<ConnectionStateDisplay>(
        FWidgets.StatusBar, ConnectionStateDisplayParts{.windowVisible = [this] { return isVisible(); },
                                                        .refreshIdAndPassword = [this] { SetIDAndPasswordLabels(); }});
    BindCaptionButtons(*this, *FWidgets.MinButton, *FWidgets.MaxButton, *FWidgets.CloseButton);
}

bool TPrimaryForm::Alive() const {
    const std::shared_ptr<MainFormLifetime> keeper = lifetime().lock();
    return keeper && keeper->alive();
}

void TPrimaryForm::updateAppState(CT_TClientState state) { FStateDisplay->updateAppState(state); }

void TPrimaryForm::UpdateStateLabel(bool ShowBalloon) { FStateDisplay->UpdateStateLabel(ShowBalloon); }

// Connected, the link has given this computer its ID: the home page shows it with the password.
void TPrimaryForm::SetFormStatus(CT_TClientState Status, bool OnlyLabel) {
    FSyncCalls->RunAndWait(
        [this, Status, OnlyLabel] {
            FStateDisplay->SetFormStatus(Status, OnlyLabel);
            if (Status == CT_TClientState::Connected)
                SetIDAndPasswordLabels();
        },
        [this] { return Alive(); });
}

CT_TClientState TPrimaryForm::GetClientStatus() const { return FStateDisplay->state(); }
bool TPrimaryForm::GetUpdateStatus() const { return FStateDisplay->updateStatus(); }
bool TPrimaryForm::GetUpdateLabelStatus() const { return FStateDisplay->updateLabelStatus(); }
void TPrimaryForm::SetUpdateLabelStatus(bool value) { FStateDisplay->setUpdateLabelStatus(value); }

void TPrimaryForm::SetIDAndPasswordLabels() {
    if (FHome)
        FHome->identity().SetIDAndPasswordLabels();
}

void TPrimaryForm::ShowThreadBar() { FBusy->ShowThreadBar(); }
void TPrimaryForm::HideThreadBar() { FBusy->HideThreadBar(); }
