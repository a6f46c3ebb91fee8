#pragma once
// The main window's presentation of the installation itself: the home page's panels with the own
// identity and the connect panel, the account and home buttons, the About page, the rebranding
// panels, the QR bitmap of the connection text, the invitation dialog and the "Set password"
// question the foundation asks through its hooks.
//
// Threads: main thread.

#include "foundation/custom_types.h"
#include "mainform/main_form_interface.h"
#include "ui/home/about_page.h"
#include "ui/home/account_button.h"
#include "ui/home/home_page_widgets.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ConnectPanelKeys;
class CustomPasswordHook;
class HomeButton;
class HomeIdentity;
class QMainWindow;
class SettingsPages;
class TForm_InviteToSession;
struct PrimaryFormWidgets;

struct HomePageParts {
    QMainWindow* window = nullptr;         // required
    PrimaryFormWidgets* main = nullptr;    // required
    SettingsPages* settings = nullptr;     // required
    MainFormHandle<IAddressBookRole> mainForm{};  // the invitation dialog's sender
    std::function<CT_TClientState()> clientState;  // required
    std::function<void()> updateLogin;             // required: "updatelogin1"
    std::function<void(const QString&)> setStoredHostPassword;  // required: HP, as given
    std::function<void()> installService;          // required
    std::function<void()> removeService;           // required
    std::function<void()> connectFromIdBox;        // required: ConnectToHost with nothing given
    std::function<void(const QString&)> hostIdTyped{};  // the ID box's text, as its user edits it
    std::function<void()> offerInvitation;         // required: Ctrl+I in the ID box
};

class HomePage : public QObject {
public:
    explicit HomePage(HomePageParts Parts);
    ~HomePage() override;

    const HomePageWidgets& widgets() const { return W; }
    HomeIdentity& identity() { return *FIdentity; }
    AboutPage& about() { return *FAbout; }
    AccountButton& accountButton() { return *FAccount; }

    // Fills the rebranding panels (populateRebrandedInfosInMainFormaControlPanel).
    void RefreshBrandingPanels();
    // Renders Text as the QR code kept in QRCodeBitmap (UpdateIDAndPassword); never drawn.
    void UpdateIDAndPassword(const QString& Text);
    const QImage& QRCodeBitmap() const { return FQRCodeBitmap; }

    // The "Invite" button: the dialog with the permissions of the current settings, modal. A
    // dialog of an earlier opening is freed first.
    void OpenInvitation();
    TForm_InviteToSession* invitationDialog() const;

private:
    HomePageParts P;
    HomePageWidgets W;
    std::unique_ptr<HomeIdentity> FIdentity;
    std::unique_ptr<AboutPage> FAbout;
    std::unique_ptr<AccountButton> FAccount;
    std::unique_ptr<HomeButton> FHomeButton;
    std::unique_ptr<ConnectPanelKeys> FIdBoxKeys;
    std::unique_ptr<CustomPasswordHook> FPasswordHook;
    QPointer<TForm_InviteToSession> FInvite;
    QImage FQRCodeBitmap;
};
