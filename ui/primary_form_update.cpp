#include "server/host_passwords.h"
#include "ui/home/about_page.h"
#include "ui/home/home_page.h"
#include "ui/primary_form.h"
#include "ui/update/main_window_update.h"

#include <QPushButton>
#include <QStackedWidget>

void TPrimaryForm::CreateUpdate() {
    const AboutPageWidgets& about = FHome->about().widgets();
    FUpdate = std::make_unique<TMainWindowUpdate>(
        MainWindowUpdateWidgets{.scGPLabel_MessageUpdate = about.scGPLabel_MessageUpdate,
                                .scGPCircledProgressBar_Update = about.scGPCircledProgressBar_Update,
                                .scGPPanel_ButtonUpdate = about.scGPPanel_ButtonUpdate,
                                .scGPButton_Update = about.scGPButton_Update,
                                .scGPPanel_NoteRebranding = about.scGPPanel_NoteRebranding,
                                .scGPButton_DoUpdate = FWidgets.scGPButton_DoUpdate},
        MainWindowUpdateCalls{
            .showAbout =
                [this] {
                    FWidgets.PGV_Main->setCurrentWidget(FWidgets.Page_Opzioni);
                    FHome->about().scGPCharGlyphButton_aboutClick();
                },
            .disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { DisconnectFromGateway(reason); },
            .updateAppState = [this](CT_TClientState state) { updateAppState(state); },
            .keepTemporaryHostPassword =
                [this] {
                    if (FStores)
                        HostPasswords(*FStores).GF_SetTemporaryHostPassword();
                },
        });
    FHome->about().setUpdateStatusRefresh([this] { FUpdate->RefreshUpdateStatus(); });
    connect(about.scGPButton_Update, &QPushButton::clicked, this, [this] { FUpdate->scGPButton_UpdateClick(); });
    connect(FWidgets.scGPButton_DoUpdate, &QPushButton::clicked, this, [this] { FUpdate->scGPButton_DoUpdateClick(); });
}

void TPrimaryForm::RefreshUpdateStatus() {
    if (FUpdate)
        FUpdate->RefreshUpdateStatus();
}

void TPrimaryForm::RunSilentUpdate() {
    if (FUpdate)
        FUpdate->RunSilentUpdate();
}
