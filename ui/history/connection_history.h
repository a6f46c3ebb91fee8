#pragma once
// The connection-history page: the hosts this computer connected to, newest first, as cards or as
// a report list (the switch stores the choice at once), 30 of them while an operator is signed in
// (with their online states) and 4 otherwise; connecting, aliases, removal and Wake-on-LAN from a
// card or a row, and the refresh.
//
// A load processes the window's events after each entry; a load asked for meanwhile (the switch,
// a removal) runs after the one under way instead of inside it. The card and row commands are
// queued: they run from the event loop with copies of what they need, never inside a card that a
// rebuild may free.
//
// Threads: main thread.

#include "foundation/db_user.h"
#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"
#include "ui/history/history_page_widgets.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class TFRHistoryWide;

struct ConnectionHistoryParts {
    // The side button "History", pressed while the page shows.
    QToolButton* historyButton = nullptr;
    // The owner of the alias dialog.
    QWidget* dialogOwner = nullptr;
    // The online-state thread of the previous load told to stop; a new one for these hosts
    // ("|"-joined) when an operator is signed in.
    std::function<void()> stopOnlineState{};
    std::function<void(const QString& HostIds)> startOnlineState{};
    // Fresh online states are wanted (the window's refresh request asked).
    std::function<void()> askOnlineStates{};
    // The online list as the window holds it ("id=true" lines).
    std::function<QStringList()> onlineList{};
};

// "ss s", "mm.ss m" or "hh:mm.ss h", every number with two digits.
QString HistoryDurationText(qint64 Seconds);
// "@alias", else the computer name, else the identifier in groups of three.
QString HistoryDisplayName(const QString& Alias, const QString& ComputerName, const QString& HostId);
// "dd/mm/yyyy hh:nn" of a stored "yyyymmddhhnn..."; empty when the text is no such time.
QString HistoryConnectionTime(const QString& Stamp);
// The online list says "true" for the identifier (without blanks).
bool HistoryHostOnline(const QStringList& OnlineList, const QString& HostId);

class ConnectionHistory : public QObject {
public:
    // Sub-items of a list row (the caption is column 0, sub-item n column n + 1).
    enum SubItem { siName = 0, siPublicIp = 5, siLanIp = 6, siOnline = 8, siAlias = 9, siHostId = 11, siMac = 12 };
    static constexpr int kCardLimitOperator = 30;
    static constexpr int kCardLimit = 4;

    ConnectionHistory(QWidget* Page, MainFormHandle<IAddressBookRole> Window, ConnectionHistoryParts Parts);

    const HistoryPageWidgets& widgets() const { return W; }
    // The cards in the order they were made.
    QList<TFRHistoryWide*> cards() const;

    void Load_History();
    void Load_HistoryList();
    // The online list applied to the cards and the list rows; nothing while it is empty.
    void PopulateChrono(const QStringList& OnlineList);
    // The history refresh in the view the switch chooses.
    void scGPCharGlyphButton_UpdateHistoryClick();
    // The page entered: the headers, the stored view set on the switch (whose change loads it),
    // or the first load in that view.
    void EnterPage();
    bool firstLoaded() const { return FFirstLoaded; }
    void FormatListHeader();

    // Asks, then deletes every row of the identifier and refreshes.
    void RemoveHostFromHistory(const QString& Identifier, const QString& Name);
    void SaveHistoryAlias(const QString& Identifier, const QString& Alias);

    // The history list's menu and double click, on the selected row.
    QMenu* PopupMenu_ListHistory() const { return FMenu; }
    bool PopupMenu_ListHistoryPopup();
    void Connect1Click();
    void Connect2Click();
    void Remove1Click();
    void Wakeonlan1Click();
    void scListView_ListCronoDblClick();

    // Loads run so far; for the tests and the benchmark.
    int loadsDone() const { return FLoadsDone; }

    // Who answers the removal question (Yes is true); empty: MU_AskConfirm.
    std::function<bool(const QString& Title, const QString& Text, const QStringList& Arguments)> confirm{};

private:
    void scGPToggleSwitch_ListCronoChangeState();
    void ShowCardView(int LeftMargin, int RightMargin);
    void ShowListView(int LeftMargin, int RightMargin);
    void ClearHistoryFrames();
    void AddCard(const TDBUser::HistoryEntry& Entry, int Index);
    void MarkRows(const QStringList& OnlineList);
    void ConnectToHistoryHost(const QString& HostId);
    void AskAlias(const QString& HostId, const QString& CurrentAlias, const std::function<void(const QString&)>& Store);
    // Runs Work from the event loop, unless this page has gone.
    void Later(std::function<void()> Work);
    // A load asked for while one runs is done right after it.
    bool Busy();
    bool BeginLoad();
    void LoadEnded();
    QTreeWidgetItem* SelectedRow() const;
    int Limit() const;

    HistoryPageWidgets W;
    MainFormHandle<IAddressBookRole> Window;
    ConnectionHistoryParts FParts;
    QMenu* FMenu = nullptr;
    QAction* Connect1 = nullptr;
    QAction* Connect2 = nullptr;
    QAction* Remove1 = nullptr;
    QAction* Wakeonlan1 = nullptr;
    bool FFirstLoaded = false;
    bool FLoading = false;
    bool FRefreshAfterLoad = false;
    int FLoadsDone = 0;
};
