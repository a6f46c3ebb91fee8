#pragma once
// The home page's two lists of this part: the address books this computer belongs to (a chip per
// book, its remove button asking first, the caption hidden when there are none) and the last
// three connections to hosts from the user's history (double click connects).
//
// Threads: main thread.

#include <QString>
#include <functional>

class FlowLayout;
class QLabel;
class QScrollArea;
class QWidget;

struct HomeBookListsParts {
    // The home page's identity page (the books go there) and the last-connections box.
    QWidget* identityPage = nullptr;
    QScrollArea* scScrollBox_LastConnList = nullptr;
    // Whether the window shows: hidden, neither list is refilled.
    std::function<bool()> windowShown{};
    // "remfrombook" for the book of that id.
    std::function<void(const QString& IdLicense)> removeFromBook{};
    // The home page's connect to that identifier (the target edit filled, CONNECT pressed).
    std::function<void(const QString& HostId)> connectTo{};
    // The question before a book is left; empty: MU_AskConfirm.
    std::function<bool(const QString& Title, const QString& Text)> confirm{};
};

class HomeBookLists {
public:
    explicit HomeBookLists(HomeBookListsParts Parts);

    void populateScrollBoxAddressBookRelation();
    void PopulateSearchBoxLastConnHosts();

    QScrollArea* scScrollBox_AddressBookRelations = nullptr;
    QLabel* scGPPanel_TextShared = nullptr;  // "You are in these address books:"

private:
    HomeBookListsParts FParts;
};
