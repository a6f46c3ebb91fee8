// The window's side of the home page: its panels, buttons and dialogs made with what they reach
// of the window (the link's state, "updatelogin1", the service, the connection), and the
// invitations they send.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "server/invitation_senders.h"
#include "server/host_passwords.h"
#include "server/invitation_shortcuts.h"
#include "server/update_login.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/home/home_page.h"
#include "ui/primary_form.h"
#include "ui/primary_form_peer_relay.h"
#include "ui/service/zandrex_service_control.h"

#include <QLineEdit>

void TPrimaryForm::SendUpdateLogin() {
    UpdateLogin(*this, {.tempCurrentMA = TempCurrentMA(), .userDB = GV_UserDB.load(), .machineDB = GV_SystemDB.load()});
}

void TPrimaryForm::CreateHomePage() {
    FHome = std::make_unique<HomePage>(HomePageParts{
        .window = this,
        .main = &FWidgets,
        .settings = FSettings.get(),
        .mainForm = interfaceHandle<IAddressBookRole>(),
        .clientState = [this] { return GetClientStatus(); },
        .updateLogin = [this] { SendUpdateLogin(); },
        .setStoredHostPassword =
            [this](const QString& password) {
                if (FStores)
                    HostPasswords(*FStores).GF_SetHostPassword(password, false);
            },
        .installService = [this] { serviceControl().InstallaAvviaServizio(true, QString()); },
        .removeService = [this] { serviceControl().StoppaDisinstallaServizio(true); },
        .connectFromIdBox = [this] { ConnectToHost(QString(), QString(), QStringLiteral("0"), QString(), {}, {}, {}, {}); },
        .hostIdTyped =
            [this](const QString& text) {
                if (FOutgoing)
                    FOutgoing->HostIdTyped(text);
            },
        .offerInvitation =
            [this] {
                if (FPeerRelay)
                    InviteFromIdBox(FWidgets.ed_IDTargetHost->text(), *FPeerRelay, *this);
            },
    });
}

bool TPrimaryForm::SendInviteToSession(const QStringList& tslIdDest, CT_TimeUnit UnitToInc, int64_t ValueToInc,
                                       const QString& note, bool AllowFileSharing, bool AllowOnlyVieving,
                                       bool ShareClipboard, bool NeedApprovation) {
    if (!FServerHalf)
        return false;
    return ::SendInviteToSession(*FServerHalf, {.tslIdDest = tslIdDest,
                                                .UnitToInc = UnitToInc,
                                                .ValueToInc = ValueToInc,
                                                .note = note,
                                                .AllowFileSharing = AllowFileSharing,
                                                .AllowOnlyVieving = AllowOnlyVieving,
                                                .ShareClipboard = ShareClipboard,
                                                .NeedApprovation = NeedApprovation});
}

void TPrimaryForm::UpdateIDAndPassword(const QString& text) { FHome->UpdateIDAndPassword(text); }
