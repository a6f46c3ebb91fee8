// The home page's lists of this part on a real main window at the local service: the chips of the
// address books this computer belongs to with "remfrombook" after the question, and the last three
// connections from the user's history.

#include "address_book_fixture.h"

#include "ui/addressbook/address_book_frames.h"
#include "ui/addressbook/home_book_lists.h"
#include "ui/home/home_page.h"
#include "ui/home/home_page_widgets.h"
#include "foundation/string_utils.h"
#include "ui/hostsession/last_conn_item.h"

#include <QScrollArea>
#include <QTest>

using namespace address_book_test;

namespace {

class HomeBookListsWindow : public AddressBookWindow {
protected:
    HomeBookLists& Lists() { return Window->homeBookLists(); }
    QList<TFrameAddressBookRelItem*> Chips() {
        return Lists().scScrollBox_AddressBookRelations->findChildren<TFrameAddressBookRelItem*>();
    }
    // The items by their names (the item's class has no meta-object of its own to find it by).
    QList<TFormLastConnItem*> LastConnections() {
        QList<TFormLastConnItem*> items;
        for (QFrame* frame : Window->home().widgets().scScrollBox_LastConnList->findChildren<QFrame*>())
            if (frame->objectName().startsWith(QLatin1String("FR_LastConnItem_")))
                items << static_cast<TFormLastConnItem*>(frame);
        return items;
    }
    void AddHistory(const QString& id, const QString& name, const QString& description, const QString& when) {
        TDBUser::HistoryHostConnection row;
        row.host_id = id;
        row.Host_computername = name;
        row.Host_computerdescr = description;
        row.Host_companyorganization = QStringLiteral("Org");
        row.Last_connection_datetime = when;
        Databases.User->InsertHistoryHostConnection(row);
    }
};

TEST_F(HomeBookListsWindow, TheBooksShowAsChipsAndAConfirmedRemoveSendsRemfrombook) {
    GV_InAddressBooks = QList<CT_inAddresBookEl>{{QStringLiteral("Acme Support"), QStringLiteral("77"), QString()},
                                                 {QString(300, QLatin1Char('B')), QStringLiteral("78"), QString()}};
    Lists().populateScrollBoxAddressBookRelation();
    QList<TFrameAddressBookRelItem*> chips = Chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_TRUE(Lists().scGPPanel_TextShared->isVisible());
    EXPECT_EQ(chips[0]->scGPLabel_Name->text(), QStringLiteral("acme support"));
    EXPECT_TRUE(chips[1]->scGPLabel_Name->text().endsWith(QChar(0x2026))) << "a long name is cut";
    EXPECT_EQ(chips[0]->objectName(), QStringLiteral("addressbookrel0"));

    // The question answered: one remfrombook with its four keys in order.
    MessageBoxes boxes;
    const uint64_t before = Now();
    chips[0]->scGPGlyphButton_Remove->click();
    EXPECT_EQ(boxes.seen(), QStringList{"Confirm|Remove this computer from the address book of acme support ?"});
    ASSERT_TRUE(dialog_test::waitPumping([&] { return !FramesIn(QStringLiteral("remfrombook"), before).isEmpty(); }));
    EXPECT_EQ(FramesIn(QStringLiteral("remfrombook"), before).first(),
              QStringLiteral(R"({"msg":"remfrombook","id_remote":"%1","id_computer":"%2","id_license":"77"})")
                  .arg(GV_IDRemote.get(), GV_GuidRemote.get()));

    // None left: no chips and no caption.
    GV_InAddressBooks = QList<CT_inAddresBookEl>{};
    Lists().populateScrollBoxAddressBookRelation();
    EXPECT_TRUE(Chips().isEmpty());
    EXPECT_FALSE(Lists().scGPPanel_TextShared->isVisible());
}

// The service tells this computer it was added to a book: a chip for it; removing it names the
// book the notice gave, and the service's answer takes the last chip and the caption away.
TEST_F(HomeBookListsWindow, AHostinbookNoticeAddsAChipWhoseRemovalTheServiceConfirms) {
    GV_InAddressBooks = QList<CT_inAddresBookEl>{};
    Lists().populateScrollBoxAddressBookRelation();
    ASSERT_FALSE(Lists().scGPPanel_TextShared->isVisible());
    ASSERT_TRUE(Service.sendText(GV_IDRemote.get(),
                                 QStringLiteral(R"({"msg":"notification","type":"hostinbook","from":"Acme Support","id_master_account":"77"})")));
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Chips().size() == 1; }));
    EXPECT_EQ(Chips()[0]->scGPLabel_Name->text(), QStringLiteral("acme support"));
    EXPECT_TRUE(Lists().scGPPanel_TextShared->isVisible());
    ASSERT_EQ(GV_InAddressBooks.get().size(), 1);
    EXPECT_EQ(GV_InAddressBooks.get()[0].id, QStringLiteral("77"));

    MessageBoxes boxes;
    const uint64_t before = Now();
    Chips()[0]->scGPGlyphButton_Remove->click();
    EXPECT_EQ(boxes.seen(), QStringList{"Confirm|Remove this computer from the address book of acme support ?"});
    ASSERT_TRUE(dialog_test::waitPumping([&] { return !FramesIn(QStringLiteral("remfrombook"), before).isEmpty(); }));
    EXPECT_TRUE(FramesIn(QStringLiteral("remfrombook"), before).first().endsWith(QLatin1String(R"("id_license":"77"})")));
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Chips().isEmpty(); }));
    EXPECT_FALSE(Lists().scGPPanel_TextShared->isVisible());
}

TEST_F(HomeBookListsWindow, TheHomePageListsTheThreeLastConnectionsNewestFirst) {
    // An empty history: an empty box.
    W().PGV_Main->setCurrentWidget(W().Page_Cronologia);
    W().PGV_Main->setCurrentWidget(W().Page_Home);
    EXPECT_TRUE(LastConnections().isEmpty());

    AddHistory(QStringLiteral("111111111"), QStringLiteral("oldest"), QString(), QStringLiteral("20260101100000"));
    AddHistory(QStringLiteral("222222222"), QStringLiteral("named"), QString(500, QLatin1Char('d')), QStringLiteral("20260102100000"));
    AddHistory(QStringLiteral("333333333"), QStringLiteral("aliased"), QString(), QStringLiteral("20260103100000"));
    AddHistory(QStringLiteral("444444444"), QStringLiteral("newest"), QStringLiteral("desk"), QStringLiteral("20260104100000"));
    ASSERT_TRUE(Databases.User->InsertAlias(QStringLiteral("333333333"), QStringLiteral("boss")));
    W().PGV_Main->setCurrentWidget(W().Page_Cronologia);
    W().PGV_Main->setCurrentWidget(W().Page_Home);
    const QList<TFormLastConnItem*> items = LastConnections();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->scGPLabel_IdRemote->text(), QStringLiteral("newest - Org - desk"));
    EXPECT_EQ(items[0]->scGPLabel_LastConnDate->text(), QStringLiteral("444 444 444 on 04/01/2026 10:00"));
    EXPECT_EQ(items[0]->toolTip(), QStringLiteral("Double click to connect to newest - Org - desk (444 444 444)"));
    EXPECT_EQ(items[1]->scGPLabel_IdRemote->text(), QStringLiteral("@boss - Org"));
    EXPECT_TRUE(items[2]->scGPLabel_IdRemote->text().endsWith(QChar(0x2026))) << "a long description is cut";

    // A double click fills the target and starts the home page's connect with the password typed
    // there: the attempt asks where that computer is.
    MessageBoxes boxes;
    W().scGPPasswordEdit_HomeConnect->setText(QStringLiteral("typed-1234"));
    const uint64_t before = Now();
    QTest::mouseDClick(items[1], Qt::LeftButton);
    EXPECT_EQ(RemoveBlanks(W().ed_IDTargetHost->text()), QStringLiteral("333333333"));
    EXPECT_TRUE(dialog_test::waitPumping([&] {
        for (const JournalEntry& e : Service.journal().entriesFrom(before + 1))
            if (e.path.contains(QStringLiteral("whereisthehost")) && e.text.contains(QStringLiteral("333333333")))
                return true;
        return false;
    }));
}

// The end of a desktop viewer refreshes the list on the home page shown: the connection just
// ended is the newest. A row without an ID (a damaged history) is listed like any other.
TEST_F(HomeBookListsWindow, TheEndOfADesktopViewerRefreshesTheLastConnections) {
    W().PGV_Main->setCurrentWidget(W().Page_Home);
    ASSERT_TRUE(LastConnections().isEmpty());
    AddHistory(QString(), QStringLiteral("nameless"), QString(), QStringLiteral("20260104100000"));
    AddHistory(QStringLiteral("555555555"), QStringLiteral("ended"), QString(), QStringLiteral("20260105100000"));
    Window->RemovePipeViewer(QStringLiteral("555555555"));
    ASSERT_TRUE(dialog_test::waitPumping([&] { return LastConnections().size() == 2; }));
    EXPECT_EQ(LastConnections()[0]->scGPLabel_IdRemote->text(), QStringLiteral("ended - Org"));
    EXPECT_EQ(LastConnections()[1]->scGPLabel_IdRemote->text(), QStringLiteral("nameless - Org"));
}

}  // namespace
