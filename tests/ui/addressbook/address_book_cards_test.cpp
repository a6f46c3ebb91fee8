// The card view of the address book on a real main window at the local service: group cards and
// computer cards in their windows with the paging strips, the selection, the state of each card
// (the own computer, offline, online), the details, a search that keeps its result, the stored
// card/list choice, and fixtures whose texts or dates cannot be shown as they are.

#include "address_book_fixture.h"

#include "foundation/date_time_utils.h"
#include "ui/addressbook/address_book_cards.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/kit/toggle_switch.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace address_book_test;

namespace {

class AddressBookCardsWindow : public AddressBookWindow {
protected:
    AddressBookCards& Cards() { return Window->addressBookCards(); }

    // Opens the page in the card view, signed in, and waits for its load.
    void OpenCards() {
        Databases.User->SetConfigValue(QStringLiteral("Listype"), QStringLiteral("Card"), 1);
        UseAccount(kOperator);
        const int loads = Book().loadsDone();
        W().scGPCharGlyphButton_AddressBook->click();
        ASSERT_TRUE(LoadsSettled(loads));
        ASSERT_TRUE(Page().scGPToggleSwitch_ListOrCard->isChecked());
    }
    // Clicks `widget` and waits for the loads it starts.
    bool ClickAndSettle(QWidget* widget) {
        const int loads = Book().loadsDone();
        QTest::mouseClick(widget, Qt::LeftButton);
        return LoadsSettled(loads);
    }
    QStringList CardTexts(const QList<TFormGroupItem*>& cards) {
        QStringList texts;
        for (TFormGroupItem* card : cards)
            texts << card->scGPLabel_NomeGruppo->text() + QLatin1Char('|') + card->scGPLabel_DettagliGruppo->text();
        return texts;
    }
    TFormComputerItem* CardOf(const QString& idRemote) {
        for (TFormComputerItem* card : Cards().computerCards())
            if (card->_idRemote == idRemote)
                return card;
        return nullptr;
    }
    QWidget* GroupBox() { return AddressBookPageWidgets::content(Page().scScrollBox_Groups); }
    QWidget* ComputerBox() { return AddressBookPageWidgets::content(Page().scScrollBox_ComputerLIst); }
};

TEST_F(AddressBookCardsWindow, CardsShowTheirWindowsAndThePagingStripsMoveThem) {
    std::vector<BookGroup> groups = Groups(25, 0);
    for (int c = 0; c < 50; ++c)
        groups[0].computers.push_back(Computer(std::to_string(200000000 + c), "g0", "many" + std::to_string(c)));
    groups[1].computers.push_back(Computer("300000001", "g1", "single"));
    SetBook(std::move(groups));
    // Offline computers too: none of these is logged in at the service.
    Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
    OpenCards();

    QList<TFormGroupItem*> cards = Cards().groupCards();
    ASSERT_EQ(cards.size(), 20);
    EXPECT_EQ(CardTexts(cards).mid(0, 3), (QStringList{"Group 0|50 computers", "Group 1|1 computer", "Group 2|0 computers"}));
    EXPECT_EQ(cards[0]->objectName(), QStringLiteral("FR_GroupItem_0"));
    EXPECT_EQ(cards[1]->pos(), QPoint(0, TFormGroupItem::kHeight));
    // The first group is selected (orange, white text) and its computers shown.
    EXPECT_TRUE(cards[0]->Selected());
    EXPECT_EQ(cards[0]->palette().color(QPalette::Window), QColor(kAddressBookSelection));
    EXPECT_EQ(cards[0]->scGPLabel_NomeGruppo->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(cards[1]->Selected());
    EXPECT_EQ(cards[1]->scGPLabel_NomeGruppo->palette().color(QPalette::WindowText), QColor(Qt::black));
    ASSERT_NE(Cards().pagingFrame(QStringLiteral("FR_MoreGroupsItem_20")), nullptr);
    EXPECT_EQ(Cards().pagingFrame(QStringLiteral("FR_MoreGroupsItem_20"))->scGPLabel_Caption->text(), QStringLiteral("Show more items"));

    QList<TFormComputerItem*> computers = Cards().computerCards();
    ASSERT_EQ(computers.size(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(computers[i]->pos(), QPoint((i % 3) * TFormComputerItem::kWidth, (i / 3) * TFormComputerItem::kHeight)) << i;
    ASSERT_NE(Cards().pagingFrame(QStringLiteral("FR_MoreItemComputers_5")), nullptr);
    EXPECT_EQ(Cards().pagingFrame(QStringLiteral("FR_MoreItemComputers_5"))->pos(), QPoint(0, 5 * TFormComputerItem::kHeight));

    // The picture for the reviewer, a computer selected, once the layouts have caught up.
    QTest::mouseClick(computers[4], Qt::LeftButton);
    dialog_test::pumpFor(200);
    EXPECT_TRUE(dialog_test::grabToPng(Window.get(), QStringLiteral("address_book_cards.png")));

    // The group strip: all 25 groups, no strip left.
    const uint64_t before = Now();
    ASSERT_TRUE(ClickAndSettle(Cards().pagingFrame(QStringLiteral("FR_MoreGroupsItem_20"))));
    EXPECT_EQ(Cards().groupCards().size(), 25);
    EXPECT_EQ(Cards().pagingFrame(QStringLiteral("FR_MoreGroupsItem_25")), nullptr);
    EXPECT_EQ(Cards().pagingFrame(QStringLiteral("FR_LessGroupsItem_00")), nullptr);

    // The computer strip three times: 0-29, 0-44, then 15-59 with "Show previous items" first.
    for (const char* strip : {"FR_MoreItemComputers_5", "FR_MoreItemComputers_10", "FR_MoreItemComputers_15"}) {
        TFrameMoreItems* frame = Cards().pagingFrame(QLatin1String(strip));
        ASSERT_NE(frame, nullptr) << strip;
        ASSERT_TRUE(ClickAndSettle(frame)) << strip;
    }
    EXPECT_EQ(Book().computerWindow(), (CardWindow{15, 59}));
    computers = Cards().computerCards();
    ASSERT_EQ(computers.size(), 35);
    EXPECT_EQ(computers[0]->_idRemote, QStringLiteral("200000015"));
    TFrameMoreItems* previous = Cards().pagingFrame(QStringLiteral("FR_LessItemComputers_00"));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->scGPLabel_Caption->text(), QStringLiteral("Show previous items"));
    EXPECT_EQ(computers[0]->pos(), QPoint(0, TFrameMoreItems::kHeight));
    ASSERT_TRUE(ClickAndSettle(previous));
    EXPECT_EQ(Book().computerWindow(), (CardWindow{0, 44}));
    EXPECT_EQ(Cards().computerCards().size(), 45);
    // Paging shows the lists held: nothing was asked.
    EXPECT_EQ(BookRequests(before), 0);
}

TEST_F(AddressBookCardsWindow, EachCardSaysWhetherItsComputerCanBeReachedAndItsDetailsFollowTheSelection) {
    const QString own = GV_IDRemote.get();
    std::vector<BookGroup> groups = Groups(1, 0);
    ordered_json self = Computer(own.toStdString(), "g0", "self");
    ordered_json bare = Computer("400000001", "g0", "bare");
    ordered_json wakeable = Computer("400000002", "g0", "wakeable");
    wakeable["mac_address"] = "00:11:22:33:44:55";
    wakeable["last_conn"] = "2026-03-15T14:30:00";
    wakeable["custom_password"] = "5f4dcc3b5aa765d61d8327deb882cf99";
    ordered_json twin = wakeable;
    twin["id_remote"] = "400000003";
    ordered_json odd = Computer("400000004", "g0", "");
    odd["pc_name"] = "";
    odd["description"] = std::string(2000, 'd');
    odd["last_conn"] = "not a date";
    for (const ordered_json& computer : {self, bare, wakeable, twin, odd})
        groups[0].computers.push_back(computer);
    SetBook(std::move(groups));
    Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
    OpenCards();
    ASSERT_EQ(Cards().computerCards().size(), 5);

    // The own computer is online at the service, yet shown as not reachable.
    TFormComputerItem* mine = CardOf(own);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->scGPCharImage_State->toolTip(), QStringLiteral("not connected"));
    EXPECT_FALSE(mine->Connect1->isEnabled());
    EXPECT_NE(mine->StateColour().rgb(), QColor(TFormComputerItem::kOnlineColour).rgb());
    EXPECT_FALSE(CardOf(QStringLiteral("400000001"))->Wakeonlan1->isEnabled()) << "no address to wake";
    EXPECT_TRUE(CardOf(QStringLiteral("400000002"))->Wakeonlan1->isEnabled());
    EXPECT_FALSE(CardOf(QStringLiteral("400000002"))->Connect1->isEnabled());
    EXPECT_TRUE(CardOf(QStringLiteral("400000002"))->scGPCharImage_Lock->isVisibleTo(CardOf(QStringLiteral("400000002"))));
    EXPECT_FALSE(CardOf(QStringLiteral("400000001"))->scGPCharImage_Lock->isVisibleTo(CardOf(QStringLiteral("400000001"))));

    // Texts that do not fit: an ellipsis or a stand-in, never a crash.
    TFormComputerItem* oddCard = CardOf(QStringLiteral("400000004"));
    EXPECT_EQ(oddCard->scGPLabel_PcName->text(), QStringLiteral("<name not set>"));
    EXPECT_TRUE(oddCard->scGPLabel_Description->text().endsWith(QChar(0x2026)));
    EXPECT_LT(oddCard->scGPLabel_Description->text().size(), 200);

    // Selecting a card: orange, and its details; an offline computer cannot be connected.
    const auto select = [&](TFormComputerItem* card) {
        QTest::mouseClick(card, Qt::LeftButton);
        dialog_test::waitPumping([&] { return card->Selected(); });
    };
    select(CardOf(QStringLiteral("400000001")));
    EXPECT_EQ(CardOf(QStringLiteral("400000001"))->palette().color(QPalette::Window), QColor(kAddressBookSelection));
    EXPECT_FALSE(mine->Selected());
    ASSERT_EQ(Cards().details().size(), 1);
    EXPECT_EQ(Cards().details()[0]->scGPLabel_IdRemote->text(), QStringLiteral("400 000 001"));
    EXPECT_EQ(Cards().details()[0]->scGPLabel_WindowsName->text(), QStringLiteral("(bare-pc)"));
    EXPECT_FALSE(Cards().details()[0]->scGPButton_Connect->isEnabled());

    select(mine);
    ASSERT_EQ(Cards().details().size(), 1);
    EXPECT_FALSE(Cards().details()[0]->scGPButton_Connect->isEnabled()) << "the own computer";

    // The same identifiers twice: two details frames; the last connection in the locale.
    select(CardOf(QStringLiteral("400000003")));
    const QList<TFormComputerDetails*> twins = Cards().details();
    ASSERT_EQ(twins.size(), 2);
    EXPECT_EQ(twins[0]->scGPLabel_LastConn->text(), DateTimeToLocaleString(ISODateToDateTime(QStringLiteral("2026-03-15T14:30:00"))));
    EXPECT_EQ(twins[0]->scGPLabel_IntestLastConn->text(), QStringLiteral("Last connection"));

    // A date that cannot be read leaves the label empty (not "now").
    select(oddCard);
    ASSERT_EQ(Cards().details().size(), 1);
    EXPECT_EQ(Cards().details()[0]->scGPLabel_LastConn->text(), QString());
}

TEST_F(AddressBookCardsWindow, WithASearchSelectingAGroupAsksNothingAndShowsTheWholeResult) {
    SetBook(Groups(3, 2));
    Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
    OpenCards();
    Page().SearchBox_Computers->setText(QStringLiteral("alpha"));
    ASSERT_TRUE(Refresh());
    ASSERT_EQ(Cards().groupCards().size(), 3);
    const uint64_t before = Now();
    QTest::mouseClick(Cards().groupCards()[2], Qt::LeftButton);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Cards().groupCards()[2]->Selected(); }));
    dialog_test::pumpFor(200);
    EXPECT_EQ(BookRequests(before), 0);
    EXPECT_EQ(Cards().computerCards().size(), 6);

    // Without a search a selection fetches that group's computers.
    Page().SearchBox_Computers->clear();
    ASSERT_TRUE(Refresh());
    const uint64_t after = Now();
    QTest::mouseClick(Cards().groupCards()[1], Qt::LeftButton);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return RequestCount(QStringLiteral("/rest/api/computers/group/g1"), after) == 1; }));
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Cards().computerCards().size() == 2; }));
    EXPECT_EQ(Book()._lastSelectedGroupID, QStringLiteral("g1"));
}

// Widening takes its room from the groups: the computer list keeps its width.
TEST_F(AddressBookCardsWindow, TheDetailsWidenWithTheirStripAndNarrowWhenThePageIsLeft) {
    SetBook(Groups(1, 2));
    Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
    OpenCards();
    TFormComputerItem* card = Cards().computerCards().first();
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Cards().details().size() == 1; }));
    QWidget* pair = Page().scGPPanel_ComputersAndDetails;
    QWidget* details = Page().scGPPanel_ComputerDetail;
    const auto scaled = [pair](int design) { return design * pair->logicalDpiX() / 96; };
    // Both panels of the pair: their widths, their tags, the strip's glyph and the view buttons.
    const auto expect = [&](bool computersWide, bool detailsWide, bool buttonsShown) {
        EXPECT_TRUE(dialog_test::waitPumping([&] {
            return pair->width() == scaled(computersWide ? AddressBook::kComputersWide : AddressBook::kComputersNarrow) &&
                   details->width() == scaled(detailsWide ? AddressBook::kDetailsWide : AddressBook::kDetailsNarrow) &&
                   Page().scGPPanel_ListComputers->width() == pair->width() - details->width();
        })) << pair->width() << " " << details->width() << " " << Page().scGPPanel_ListComputers->width();
        EXPECT_EQ(pair->property("Tag").toInt(), computersWide ? 1 : 0);
        EXPECT_EQ(details->property("Tag").toInt(), detailsWide ? 1 : 0);
        if (!Cards().details().isEmpty()) {
            EXPECT_EQ(Cards().details()[0]->scGPCharGlyphButton_Expand->text(), AddressBook::ExpandGlyph(detailsWide));
        }
        for (QWidget* view : {static_cast<QWidget*>(Page().scGPButton_List), static_cast<QWidget*>(Page().scGPToggleSwitch_ListOrCard),
                              static_cast<QWidget*>(Page().scGPButton_Card)}) {
            EXPECT_EQ(view->isVisibleTo(W().Page_Rubrica), buttonsShown) << view->objectName().toStdString();
            EXPECT_EQ(view->isEnabled(), buttonsShown) << view->objectName().toStdString();
        }
    };
    expect(false, false, true);
    const int listWidth = Page().scGPPanel_ListComputers->width();
    const int groupsWidth = Page().scGPPanel_Groups->width();
    Cards().details()[0]->scGPCharGlyphButton_Expand->click();
    expect(true, true, false);
    EXPECT_TRUE(Book().detailsExpanded());
    EXPECT_EQ(Page().scGPPanel_ListComputers->width(), listWidth);
    EXPECT_LT(Page().scGPPanel_Groups->width(), groupsWidth);
    // "scrollbody" only narrows: a second one leaves the narrow pair as it is.
    Window->ToggleComputerDetailsPanel(QStringLiteral("scrollbody"));
    expect(false, false, true);
    Window->ToggleComputerDetailsPanel(QStringLiteral("scrollbody"));
    expect(false, false, true);

    // Each panel toggles on its own: with only the details wide, a toggle narrows them and widens
    // the computers panel.
    details->setProperty("Tag", 1);
    Window->ToggleComputerDetailsPanel(QStringLiteral("expand"));
    expect(true, false, true);
    Window->ToggleComputerDetailsPanel(QStringLiteral("expand"));
    expect(false, true, false);
    Window->ToggleComputerDetailsPanel(QStringLiteral("scrollbody"));
    expect(false, false, true);

    // Leaving the page narrows both and brings the view buttons back.
    Cards().details()[0]->scGPCharGlyphButton_Expand->click();
    expect(true, true, false);
    W().PGV_Main->setCurrentWidget(W().Page_Home);
    EXPECT_FALSE(Book().detailsExpanded());
    expect(false, false, true);
}

TEST_F(AddressBookCardsWindow, AnEmptyBookSaysSo) {
    SetBook({});
    OpenCards();
    const QList<TNoItemscGPLabel*> texts = GroupBox()->findChildren<TNoItemscGPLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->text(), QStringLiteral("No groups found"));
    EXPECT_TRUE(texts[0]->objectName().startsWith(QLatin1String("TscGPLabel_NoGroupItem_")));
    EXPECT_TRUE(Cards().groupCards().isEmpty());
}

// A service error shows what an empty book shows, not a blank page.
TEST_F(AddressBookCardsWindow, AnAnswerThatIsNoBookSaysNoGroupsFound) {
    Service.setOverride(QStringLiteral("GET"), QStringLiteral("/rest/api/groupslite"), {.status = 500, .body = R"({"message":"boom"})"});
    OpenCards();
    const QList<TNoItemscGPLabel*> texts = GroupBox()->findChildren<TNoItemscGPLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->text(), QStringLiteral("No groups found"));
    EXPECT_TRUE(texts[0]->isVisible());
    EXPECT_TRUE(Cards().groupCards().isEmpty());
}

TEST_F(AddressBookCardsWindow, TheViewChoiceIsStoredAtOnceAndTheNextStartOpensIt) {
    OpenCards();
    const int loads = Book().loadsDone();
    Page().scGPButton_List->click();
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("Listype")), QStringLiteral("List"));
    EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("Listype")), 0);
    ASSERT_TRUE(LoadsSettled(loads));
    EXPECT_TRUE(Page().scListView_Groups->isVisible());
    EXPECT_FALSE(Page().scScrollBox_Groups->isVisible());

    // The next start: the page opens in the list view.
    Window.reset();
    Window = std::make_unique<TPrimaryForm>();
    ShowAlone(*Window);
    ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, std::chrono::seconds(30)));
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));
    EXPECT_FALSE(Page().scGPToggleSwitch_ListOrCard->isChecked());
    Page().scGPButton_Card->click();
    EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("Listype")), 1);
}

TEST(AddressBookRelationChip, ARebrandedProgramCannotRemoveTheComputerFromABook) {
    for (const bool rebranded : {false, true}) {
        GV_bIsRebranded = rebranded;
        TFrameAddressBookRelItem chip(nullptr, QStringLiteral("7"), QStringLiteral("Acme Support"));
        EXPECT_EQ(chip.scGPLabel_Name->text(), QStringLiteral("acme support"));
        EXPECT_EQ(chip.scGPGlyphButton_Remove->isEnabled(), !rebranded);
    }
    GV_bIsRebranded = false;
}

}  // namespace
