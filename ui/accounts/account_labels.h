#pragma once
// The account and update labels of the main window (TextForLabelsAccount): who is logged in and
// as what, the client accounts when nobody is, and the update button's caption and hint. The
// texts are a pure function of the operator session and a few facts; AccountLabels puts them on
// whichever of its widgets exist, defers the refresh while the window is hidden and moves itself
// to the main thread when called from elsewhere.

#include "foundation/custom_types.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

struct AccountLabelFacts {
    CT_TOperatorInfo operatorInfo;
    bool accountSet = false;  // CurrentMA or the session-only account is not empty
    bool rebranded = false;
    QStringList clientAccounts;  // user names of C_ACCOUNTS
    // A rebranded build's display name and company name (empty when not set).
    QString rebrandedAppName;
    QString rebrandedCompanyName;
};

struct AccountLabelTexts {
    bool loggedIn = false;
    // scGPLabel_UtenteConnesso, the title bar's information label: while nobody is logged in a
    // rebranded build with a company name shows "<display name> - <company>" there.
    QString connectedUser;
    QString connectedUserHint;
    QString accountName;  // scGPLabel_AccountName
    QString fullName;     // scGPLabel_FullName
    QString glyphHint;    // scGPCharGlyphButton_Anonymous
};

// The texts for the facts, translated.
AccountLabelTexts AccountLabelTextsFor(const AccountLabelFacts& Facts);

struct UpdateButtonText {
    QString caption;  // empty: the button hides
    QString hint;
};
// The update button for an announced version: nothing unless one is newer; a rebranded build
// asks for a rebuild; otherwise priority 0 "available", 1 "required", other values nothing.
std::optional<UpdateButtonText> UpdateButtonTextFor(bool NewVersion, bool Rebranded, int Priority);

// The widgets the labels go to; any may be missing (null).
struct AccountLabelWidgets {
    QPointer<QWidget> window;  // hidden: the refresh is deferred
    QPointer<QLabel> scGPLabel_UtenteConnesso;
    QPointer<QLabel> scGPLabel_AccountName;
    QPointer<QLabel> scGPLabel_FullName;
    QPointer<QToolButton> scGPCharGlyphButton_Anonymous;
    QPointer<QMenu> PopupMenu_AccountAction;
    QPointer<QWidget> promotionToggle;
    QPointer<QPushButton> scGPButton_DoUpdate;
};

// What the refresh reads beyond the widgets; empty functions give neutral facts.
struct AccountLabelSources {
    std::function<AccountLabelFacts()> facts{};
    // The update announcement; nothing: leave the button as it is.
    std::function<std::optional<UpdateButtonText>()> updateButton{};
    // The rights check run for an empty origin (ControlSessionToken).
    std::function<void()> rightsCheck{};
    // The tray menu of the pipe bridge refreshed first.
    std::function<void()> trayMenu{};
};

class AccountLabels {
public:
    AccountLabels(AccountLabelWidgets Widgets, AccountLabelSources Sources);

    // TextForLabelsAccount. Any thread: from another thread the call is queued to the main one.
    void TextForLabelsAccount(const QString& Origin);
    // A refresh was skipped while the window was hidden (_updateAccountLabels). Any thread.
    bool GetUpdateAccountLabels() const { return FDeferred.load(); }
    // The widgets the labels go to; the home page adds its labels here. Main thread.
    AccountLabelWidgets& widgets() { return W; }
    // SetUpdateButtonText: an empty caption hides the button. Main thread.
    void SetUpdateButtonText(const QString& Caption, const QString& Hint);

private:
    void Refresh(const QString& Origin);
    void Apply(const AccountLabelTexts& Texts);

    AccountLabelWidgets W;
    AccountLabelSources FSources;
    std::atomic<bool> FDeferred{false};
    // Where calls from other threads are queued; its end drops the calls still waiting.
    std::unique_ptr<QObject> FContext;
};

// The facts of the running program: GV_OperatorInfo, CurrentMA or the session-only account,
// the rebranding flag and C_ACCOUNTS of the user database. Main thread.
AccountLabelFacts CurrentAccountLabelFacts();
// The update button of the version GV_LatestVersion announces.
std::optional<UpdateButtonText> CurrentUpdateButtonText();
