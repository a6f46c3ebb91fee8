#include "ui/home/home_page.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "ui/home/connect_panel_keys.h"
#include "ui/home/custom_password_hook.h"
#include "ui/home/home_button.h"
#include "ui/home/home_identity.h"
#include "ui/home/invite_to_session_form.h"
#include "ui/home/maker_links.h"
#include "ui/home/qr_bitmap.h"
#include "ui/home/rebranding_panels.h"
#include "ui/primary_form_widgets.h"
#include "ui/settings/settings_pages.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

HomePage::HomePage(HomePageParts Parts) : P(std::move(Parts)), W(HomePageWidgets::build(*P.main)) {
    FIdentity = std::make_unique<HomeIdentity>(W,
                                               HomeIdentityParts{.clientState = P.clientState,
                                                                 .updateLogin = P.updateLogin,
                                                                 .installService = P.installService,
                                                                 .removeService = P.removeService,
                                                                 .setStoredHostPassword = P.setStoredHostPassword},
                                               nullptr);
    const SettingsWidgets& settings = P.settings->widgets();
    FAbout = std::make_unique<AboutPage>(settings.scGPPageViewerPage_About, settings.scGPPanel_RightButtonContainer, nullptr);
    connect(settings.scGPCharGlyphButton_about, &QToolButton::clicked, this, [this] { FAbout->scGPCharGlyphButton_aboutClick(); });
    FAccount = std::make_unique<AccountButton>(
        AccountButtonParts{.main = P.main, .home = &W, .settings = P.settings, .updateLogin = P.updateLogin}, nullptr);
    FHomeButton = std::make_unique<HomeButton>(*P.window, *P.main, *P.settings, nullptr);
    FIdBoxKeys = std::make_unique<ConnectPanelKeys>(
        P.main->ed_IDTargetHost,
        ConnectPanelActions{.connectToHost = P.connectFromIdBox,
                            .offerInvitation = P.offerInvitation,
                            .showHistory = [this] { P.settings->checkPendingSettings(P.main->Page_Cronologia); }},
        nullptr);
    if (P.hostIdTyped)
        connect(P.main->ed_IDTargetHost, &QLineEdit::textEdited, this, P.hostIdTyped);
    for (QPushButton* product : {W.scGPButton_OtherProduct1, W.scGPButton_OtherProduct2, W.scGPButton_OtherProduct3})
        connect(product, &QPushButton::clicked, this, [] { OpenMakerLink(OtherProductsUrl()); });
    connect(P.main->scGPCharGlyphButton_MakeInvite, &QToolButton::clicked, this, [this] { OpenInvitation(); });
    P.main->scGPCharGlyphButton_MakeInvite->setToolTip(QStringLiteral("Send an invitation"));
    FPasswordHook = std::make_unique<CustomPasswordHook>();
}

HomePage::~HomePage() { delete FInvite.data(); }

void HomePage::RefreshBrandingPanels() { populateRebrandedInfosInMainFormaControlPanel(*P.main, W, FAbout->widgets()); }

void HomePage::UpdateIDAndPassword(const QString& Text) {
    if (FQRCodeBitmap.isNull() && GV_DebugMode)
        GF_WriteLog(QStringLiteral("[TPrimaryForm.UpdateIDAndPassword] QRCodeBitmap = nil so create "), false);
    FQRCodeBitmap = MakeQrBitmap(Text);
}

TForm_InviteToSession* HomePage::invitationDialog() const { return FInvite.data(); }

void HomePage::OpenInvitation() {
    delete FInvite.data();
    FInvite = new TForm_InviteToSession(P.window, P.mainForm);
    FInvite->_allowFileSharing = GV_ShareFiles;
    FInvite->_allowOnlyVieving = GV_AllowOnlyViewing;
    FInvite->_shareClipboard = GV_ShareClipboard;
    FInvite->_NeedApprovation = GV_NeedAuthToConn;
    FInvite->exec();
}
