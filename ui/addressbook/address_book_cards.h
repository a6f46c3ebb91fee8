#pragma once
// The card view of the address book: group cards in their window with the paging strips, the
// computer cards of the selected group three to a row, the selection colours, the details of the
// selected computer, the empty-list texts and the removal of each container's frames.
//
// Frames are freed from the last to the first with the window's events processed between two
// frees, so a click or a loader's call may run in the middle of a rebuild: the frames' clicks reach
// this class from the event loop (queued), never from inside a frame that a rebuild may free, and
// the handlers copy what they need of a frame before anything can process events.
//
// Threads: main thread.

#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"

#include <QList>
#include <QString>

class AddressBook;
class QWidget;
class TFormComputerDetails;
class TFormComputerItem;
class TFormGroupItem;
class TFrameMoreItems;

class AddressBookCards {
public:
    AddressBookCards(AddressBook& Book, MainFormHandle<IAddressBookRole> Window);

    void PopulateScrollBoxGroups();
    void SelectLastGroupSelectedInScrollBox();
    // With a card: that group selected; without: the remembered group selected again. The group's
    // computers are fetched unless a search is active or `Fetch` is false (the computers loader,
    // which only pages: paging shows the lists held without asking the web service).
    void SingleGroupFrameClick(TFormGroupItem* Frame, bool Fetch = true);
    void PopulateScrollBoxComputer(const QString& IdGroup);
    void ComputerFrameClick(const QString& FrameName);
    void ShowComputerDetails(const QString& IdComputer, const QString& IdGroup);
    void Clear_ComputerDetails();
    void ClearGroupFrames();
    void ClearComputerFrames();
    void ClearNoItemLabels();

    QList<TFormGroupItem*> groupCards() const;
    QList<TFormComputerItem*> computerCards() const;
    QList<TFormComputerDetails*> details() const;
    // The paging strip of that name in either card box; null when there is none.
    TFrameMoreItems* pagingFrame(const QString& Name) const;

private:
    void Wakeonlan1Click(const TFormComputerItem& Card);
    TFrameMoreItems* AddPagingFrame(QWidget* Box, const QString& Caption, const QString& Name, int Top, int Width,
                                    const QString& Group);
    void AddEmptyText(QWidget* Box, const QString& Text, const QString& Name);

    AddressBook& Book;
    MainFormHandle<IAddressBookRole> Window;
};
