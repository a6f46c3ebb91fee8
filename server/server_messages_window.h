#pragma once
// What the server-message dispatcher asks of the main window and of the desktop-viewer pipes:
// showing what the service said, the notices and the commands that end in the window. The window
// implements it; tests record the calls. Every call is made on the main thread.

#include "foundation/custom_types.h"

#include <QString>

class IServerMessagesWindow {
public:
    virtual ~IServerMessagesWindow() = default;
    // Keeps and shows the client state (updateAppState).
    virtual void updateAppState(CT_TClientState state) = 0;
    // The account answer: "OK", "KO" or "VOID" (ShowAccountVerified).
    virtual void ShowAccountVerified(const QString& state) = 0;
    // Whether the options' operator-account switch is on.
    virtual bool useMasterAccountSwitch() const = 0;
    // The home page's address-book list (populateScrollBoxAddressBookRelation), when visible.
    virtual void populateScrollBoxAddressBookRelation() = 0;
    // The account and update labels, the promotions download allowed, the identifier and
    // password, the recording settings (TextForLabelsAccount, _AllowDownloadMarketingMessageList,
    // SetIDAndPasswordLabels, LoadRecordingSettings); each guarded.
    virtual void refreshAccountAndLabels() = 0;
    virtual void trayBalloon(const QString& title, const QString& text) = 0;
    // "addtobook" answered: the viewer pipe of `idRemote` learns it is in a book ("TABADD"), or
    // the warning "Unable to add computer @1 to your address book".
    virtual void addedToBook(const QString& idRemote) = 0;
    virtual void addToBookFailed(const QString& idRemote) = 0;
    // "disconnect": when viewer pipes are open, the 10-s notice, then "DISEXT" to each of them.
    virtual void disconnectViewersOnNotice() = 0;
    // "update" and "uninstall", which end in the window's own update and service steps.
    virtual void runServerCommand(const QString& verb) = 0;
};
