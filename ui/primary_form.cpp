#include "ui/primary_form.h"

#include "foundation/db_user_cleanup_thread.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include <QStackedWidget>
#include "server/client_rtc_activation.h"
#include "server/identity_stores.h"
#include "server/server_hub.h"
#include "server/server_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/thread_event_queue.h"
#include "transport/webrtc_client_vcl.h"
#include "transport/zrtc_file_transfer.h"
#include "ui/bring_to_front.h"
#include "ui/update/main_window_update.h"
#include "ui/busy_indicator.h"
#include "ui/connection_state_display.h"
#include "ui/idle_nudge.h"
#include "ui/main_thread_sync_calls.h"
#include "server/outgoing_connection.h"
#include "ui/primary_form_outgoing.h"
#include "ui/hostsession/primary_form_host_session.h"
#include "ui/primary_form_peer_relay.h"
#include "ui/primary_form_server_ports.h"
#include "ui/remote_printer_window.h"
#include "ui/home/home_page.h"
#include "ui/settings/settings_pages.h"
#include "ui/accounts/window_accounts.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/address_book_cards.h"
#include "ui/addressbook/address_book_list_views.h"
#include "ui/addressbook/home_book_lists.h"
#include "ui/local_wake_on_lan.h"
#include "ui/wake_on_lan_over_wan.h"
#include "watchthreads/control_type_session_thread.h"

TPrimaryForm::TPrimaryForm(QWidget* parent) : QMainWindow(parent), FWidgets(PrimaryFormWidgets::build(*this)) {
    MakeStatusWidgets();
    setObjectName(QStringLiteral("PrimaryForm"));
    resize(kDesignWidth, kDesignHeight);
    _prevPagePGV_MainChangePage = FWidgets.PGV_Main->currentWidget();
    FSettings = std::make_unique<SettingsPages>(FWidgets, FSettingsFlags, nullptr);
    ConnectSettingsSave();
    CreateHomePage();
    CreateAccounts();
    CreateUpdate();
    CreateAddressBook();
    CreateHistory();
    CreateWakeOnLan();
    connect(FWidgets.PGV_Main, &QStackedWidget::currentChanged, this, [this] { PGV_MainChangePage(); });
    ConnectServiceButtons();
}

// Handles find no window from here on; calls other threads have in progress end first.
// The link goes before what its events reach, the session components last, on this thread.
TPrimaryForm::~TPrimaryForm() {
    FLifetime.end();
    // A remote wake sends through the link: it ends before the link's pointer goes.
    THWakeOnLanOverWan.reset();
    FServerHalf = nullptr;
    // The client's events send through the hub: unbound before it goes.
    FPeerRelay.reset();
    // A connection thread still running ends before the hub it sends through.
    FOutgoing.reset();
    FServerHub.reset();
    FServerMessages.reset();
}

void TPrimaryForm::SendToSocketServer(const QString& msg) {
    if (FServerHalf)
        FServerHalf->SendToSocketServer(msg);
}

bool TPrimaryForm::terminating() { return GV_AppTerminating.load(); }

// Leaving for good sets the program-wide terminating flag; a refresh or a change of server does not.
bool TPrimaryForm::DisconnectFromGateway(CT_TReasonsToDisconnect reason) {
    if (reason != CT_TReasonsToDisconnect::toRefreshConnection && reason != CT_TReasonsToDisconnect::toChangeServer)
        GV_AppTerminating = true;
    if (FServerHalf)
        return FServerHalf->DisconnectFromGateway(reason);
    GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: no signalling link"), false);
    return true;
}

void TPrimaryForm::SimulateMouseActivity() {
    if (!FIdleNudge)
        FIdleNudge = std::make_unique<IdleNudge>();
    FIdleNudge->Nudge();
}

void TPrimaryForm::ResetIDList() { IDLIst = QStringList(); }

void TPrimaryForm::SetIdList(QStringList Value) { IDLIst = std::move(Value); }
