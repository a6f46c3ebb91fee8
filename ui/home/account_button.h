#pragma once
// The account button of the option bar: with an operator logged in it opens the menu with
// "Sign out"; otherwise it opens the login sub-page of the home page (asking first when the
// settings have unsaved changes), remembering the home page as the page to return to after the
// login. What a login is belongs to the accounts part, which fills AccountButtonHooks; until then
// an operator role counts as logged in and nothing is remembered.
//
// Threads: main thread.

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class SettingsPages;
struct HomePageWidgets;
struct PrimaryFormWidgets;

struct AccountButtonHooks {
    // An operator is logged in; empty: the program-wide operator has a role.
    std::function<bool()> operatorLoggedIn{};
    // The page to show once the login succeeds (_prevPagePGV_MainChangePage_ForLogin).
    std::function<void(QWidget* page)> rememberPageForLogin{};
};

struct AccountButtonParts {
    PrimaryFormWidgets* main = nullptr;    // required
    const HomePageWidgets* home = nullptr;  // required
    SettingsPages* settings = nullptr;      // required
    std::function<void()> updateLogin;      // required: "updatelogin1"
};

class AccountButton : public QObject {
public:
    AccountButton(AccountButtonParts Parts, QObject* Parent);

    void setHooks(AccountButtonHooks Hooks) { FHooks = std::move(Hooks); }
    QMenu* PopupMenu_AccountAction() const { return FMenu; }
    QAction* SignOut_Menu() const { return FSignOut; }

    void scGPCharGlyphButton_AnonymousClick();
    void SignOut_MenuClick();

private:
    bool LoggedIn() const;

    AccountButtonParts P;
    AccountButtonHooks FHooks;
    QMenu* FMenu;
    QAction* FSignOut;
};
