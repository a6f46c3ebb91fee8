#pragma once
// The main window's address book: the page's widgets, the four lists the views show, the card
// windows, the two loader threads and the three web fetches. A load hands the lists to the views
// the window gives (card view or list view); until it has them, each list shows its size.
//
// A fetch repeats once after a verification-code login ("Require2FA") and once after a renewed
// token (401); a second answer of the same kind ends it with empty lists, so a service that keeps
// asking cannot keep the window fetching.
//
// Threads: main thread, but for the card windows (any thread).

#include "ui/address_book_lists.h"
#include "ui/addressbook/address_book_loader_thread.h"
#include "ui/addressbook/address_book_page_widgets.h"
#include "ui/addressbook/address_book_paging.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QToolButton;

struct AddressBookParts {
    // The side-menu button of the page, shown pressed while the page is in use.
    QToolButton* sideButton = nullptr;
    AddressBookLoaderThread::RunOnMain runOnMain{};
    // The views of the lists held; empty: a label with the size of each list.
    std::function<void()> buildCardView{};
    std::function<void()> buildListView{};
    // The computer loader's body between hiding and showing the computer box (the selection of
    // the remembered group); empty: the computer list's size.
    std::function<void()> reloadComputers{};
    // The settings boxes "Show computers not connected" and "Show computers not assigned to a
    // group"; empty: clear.
    std::function<bool()> showNotConnected{};
    std::function<bool()> showWithNoGroup{};
    // The warning of a too short search; empty: MU_ShowWarning.
    std::function<void(const QString& Title, const QString& Text)> warn{};
};

class AddressBook : public QObject {
public:
    AddressBook(QWidget* Page, AddressBookParts Parts);
    ~AddressBook() override;

    const AddressBookPageWidgets& widgets() const { return W; }
    AddressBookParts& parts() { return FParts; }

    // Card windows (_groupIndex.._groupOffset, _computerIndex.._computerOffset). Any thread.
    std::atomic<int32_t> _groupIndex{0};
    std::atomic<int32_t> _groupOffset{0};
    std::atomic<int32_t> _computerIndex{0};
    std::atomic<int32_t> _computerOffset{0};
    CardWindow groupWindow() const { return {_groupIndex.load(), _groupOffset.load()}; }
    CardWindow computerWindow() const { return {_computerIndex.load(), _computerOffset.load()}; }

    // `SenderName` is the component name of what asked; a paging frame's background
    // ("scGPPanel_BackGround") keeps the windows and fetches nothing.
    void StartLoadAddressBook(const QString& SenderName);
    void StartLoadComputersInGroup();
    // A computers load asked for and not begun is dropped; its thread is told to stop.
    void StopComputersLoader();
    // The page entered for the first time with the view already as stored: the first windows and
    // a load with no sender.
    void LoadOnFirstEntry();
    bool firstLoaded() const { return _firstLoadedAddressBook; }
    // A paging frame of that name, built with `Shown`, clicked: its window moves and the cards are
    // built again from the lists held.
    void MovePagingWindow(const QString& FrameName, CardWindow Shown);
    // A request is waiting for its loader (_updateLoadAddressBook / _updateLoadComputersInGroup).
    bool addressBookLoadAsked() const;
    bool computersLoadAsked() const;
    // The load under way was asked by a paging frame: the lists held are shown as they are.
    bool pagingLoad() const;
    // The details panel beside the computers and the panel holding both: narrow (the details
    // only their expand strip) or wide (design widths, scaled to the screen). Any name but
    // "scrollbody" toggles each; "scrollbody" only narrows. While wide, the view buttons hide.
    static constexpr int kComputersNarrow = 570;
    static constexpr int kComputersWide = 770;
    static constexpr int kDetailsNarrow = 30;
    static constexpr int kDetailsWide = 230;
    void ToggleComputerDetailsPanel(const QString& PanelName);
    bool detailsExpanded() const;
    // The expand strip's glyph: 257 while wide, 256 while narrow.
    static QString ExpandGlyph(bool Wide);
    // The search text is a search (three or more characters).
    bool searchActive() const;

    // The fetches: each empties the lists it fills, then fills them from the web service.
    void PopulateGroupList2_0();
    void PopulateComputerList2_0(const QString& IdGroup);
    void PopulateFilteredComputerList2_0(const QString& Filter);

    TRemoteGroupList2_0 groups2_0, FilteredGruppi2_0;
    TRemoteComputerList2_0 computers2_0, FilteredComputer2_0;
    QString _lastSelectedGroupID;  // card view
    QString _lastGroupselected;    // list view
    // Loads run so far (both bodies); for the window's tests.
    int loadsDone() const { return FLoadsDone; }

private:
    struct Fetch;
    void SetDetailsWidth(QWidget* Panel, int Design, bool Wide);
    void RunFetch(const Fetch& Kind, const QString& Argument);
    void LoadAddressBook();
    void LoadComputersInGroup();
    void ShowCounts();
    void Replace(std::unique_ptr<AddressBookLoaderThread>& Held, std::function<void()> Load);
    void Warn(const QString& Title, const QString& Text);

    AddressBookPageWidgets W;
    AddressBookParts FParts;
    QString FSender;
    bool _firstLoadedAddressBook = false;
    int FLoadsDone = 0;
    std::unique_ptr<AddressBookLoaderThread> THLoadAddressBook;
    std::unique_ptr<AddressBookLoaderThread> THLoadComputersInGroup;
    // Replaced loaders, told to stop; each is joined once it has left its loop.
    std::vector<std::unique_ptr<AddressBookLoaderThread>> FReplaced;
};
