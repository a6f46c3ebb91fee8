// The list view of the address book on a real main window at the local service: the rows' images,
// texts and tool tips by state, the single group selected by itself, the double click and the menu,
// and connecting to an offline or a password-protected computer.

#include "address_book_fixture.h"

#include "foundation/date_time_utils.h"
#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "ui/kit/toggle_switch.h"
#include "ui/addressbook/address_book_list_views.h"
#include "ui/request_password_form.h"
#include "tests/support/manual_clock.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <optional>

using namespace address_book_test;
using namespace std::chrono_literals;

namespace {

class AddressBookListWindow : public AddressBookWindow {
protected:
    // One group whose computers the service answers as `computers` (states included).
    void OpenListWith(const std::vector<ordered_json>& computers) {
        std::vector<BookGroup> groups = Groups(1, 0);
        ordered_json answer = {{"computers", ordered_json::array()}};
        for (ordered_json computer : computers) {
            groups[0].computers.push_back(computer);
            answer["computers"].push_back(computer);
        }
        SetBook(std::move(groups));
        Service.setOverride(QStringLiteral("GET"), QStringLiteral("/rest/api/computers/group/g0"),
                            {.status = 200, .body = QByteArray::fromStdString(answer.dump())});
        Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
        UseAccount(kOperator);
        Before = Now();
        W().scGPCharGlyphButton_AddressBook->click();
        ASSERT_TRUE(LoadsSettled(0));
        ASSERT_FALSE(Page().scGPToggleSwitch_ListOrCard->isChecked());
    }
    QTreeWidgetItem* RowOf(const QString& idRemote) {
        QTreeWidget* list = Page().scListView_Computers;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (RemoveBlanks(list->topLevelItem(i)->text(0)) == idRemote)
                return list->topLevelItem(i);
        return nullptr;
    }
    static ordered_json State(ordered_json computer, const char* online, const char* service) {
        computer["is_host_connected"] = online;
        computer["service_remote"] = service;
        return computer;
    }
    // The attempt's where-is-host request for `id` after `after`, the window's events running meanwhile.
    bool WhereIsAsked(const QString& id, uint64_t after, std::chrono::milliseconds wait = 20s) {
        return dialog_test::waitPumping(
            [&] {
                for (const JournalEntry& e : Service.journal().entriesFrom(after + 1))
                    if (e.kind == JournalKind::Request && e.path.contains(QStringLiteral("whereisthehost")) && e.text.contains(id))
                        return true;
                return false;
            },
            int(wait.count()));
    }
    uint64_t Before = 0;
    // A clock a case moves by hand. The window's threads sleep on it until the window has gone
    // (TearDown, before the members go): a clock of the case's own scope would go under them.
    std::optional<ManualClock> HandClock;
};

TEST_F(AddressBookListWindow, RowsShowTheirStateAndTheSingleGroupIsSelectedByItself) {
    ordered_json dated = State(Computer("500000002", "g0", "plain"), "1", "0");
    dated["last_conn"] = "2026-03-15 14:30:00";
    dated["is_protected"] = "1";
    ordered_json shortDate = State(Computer("500000005", "g0", "short"), "0", "0");
    shortDate["last_conn"] = "2026-03-15";
    OpenListWith({State(Computer(GV_IDRemote.get().toStdString(), "g0", "self"), "1", "0"), dated,
                  State(Computer("500000003", "g0", "unattended"), "1", "1"),
                  State(Computer("500000004", "g0", "sleeping"), "0", "1"), shortDate});
    QTreeWidget* groups = Page().scListView_Groups;
    ASSERT_EQ(groups->topLevelItemCount(), 1);
    EXPECT_EQ(groups->topLevelItem(0)->text(0), QStringLiteral("Group 0 (5)"));
    EXPECT_TRUE(groups->topLevelItem(0)->isSelected());
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/computers/group/g0"), Before), 1);
    ASSERT_EQ(Page().scListView_Computers->topLevelItemCount(), 5);
    EXPECT_EQ(Page().scListView_Computers->headerItem()->text(8), QStringLiteral("Last connection"));
    EXPECT_EQ(Page().scListView_Computers->headerItem()->text(9), QString());

    const struct {
        QString id;
        int image;
        const char* tipEnd;
    } rows[] = {
        {GV_IDRemote.get(), 14, ") is you"},
        {"500000002", 14, ") connected"},
        {"500000003", 15, ") connected in unattended mode"},
        {"500000004", 16, ") not connected"},
        {"500000005", 18, ") not connected"},
    };
    for (const auto& r : rows) {
        QTreeWidgetItem* row = RowOf(r.id);
        ASSERT_NE(row, nullptr) << r.id.toStdString();
        EXPECT_EQ(row->data(0, AddressBookListViews::kImageRole).toInt(), r.image) << r.id.toStdString();
        EXPECT_TRUE(AddressBookListViews::ComputerRowTip(*row).endsWith(QLatin1String(r.tipEnd)))
            << AddressBookListViews::ComputerRowTip(*row).toStdString();
    }
    EXPECT_EQ(RowOf("500000002")->data(1, AddressBookListViews::kImageRole).toInt(), 12) << "protected";
    EXPECT_FALSE(RowOf("500000003")->data(1, AddressBookListViews::kImageRole).isValid());
    EXPECT_EQ(RowOf("500000002")->text(8), DateTimeToLocaleString(QDateTimeToDateTime(QDateTime(QDate(2026, 3, 15), QTime(14, 30)))));
    EXPECT_EQ(RowOf("500000005")->text(8), QString()) << "ten characters or fewer";
    EXPECT_TRUE(AddressBookListViews::IsOwnRow(*RowOf(GV_IDRemote.get())));

    // The menu of an offline row: no Connect; Wake on lan only with an address.
    Page().scListView_Computers->setCurrentItem(RowOf("500000004"));
    ASSERT_TRUE(Window->addressBookLists().PopupMenu_AddressBookListPopup());
    const QList<QAction*> items = Window->addressBookLists().PopupMenu_AddressBookList()->actions();
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    Page().scListView_Computers->setCurrentItem(RowOf("500000003"));
    ASSERT_TRUE(Window->addressBookLists().PopupMenu_AddressBookListPopup());
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());

    // The own row's double click does nothing; an online row's connects.
    uint64_t before = Now();
    Page().scListView_Computers->setCurrentItem(RowOf(GV_IDRemote.get()));
    Window->addressBookLists().scListView_ComputersDblClick();
    EXPECT_FALSE(WhereIsAsked(GV_IDRemote.get(), before, 500ms));
    MessageBoxes boxes;
    before = Now();
    Page().scListView_Computers->setCurrentItem(RowOf("500000003"));
    Window->addressBookLists().scListView_ComputersDblClick();
    EXPECT_TRUE(WhereIsAsked(QStringLiteral("500000003"), before));
    EXPECT_EQ(W().ed_IDTargetHost->text(), QStringLiteral("500 000 003"));
}

// The row image is drawn by the list's delegate: a selected unattended row shows image 17 (a white
// mark, tinted a little by the style as every selected image) on the orange selection in place of
// its own; another selected row keeps its darker image.
TEST_F(AddressBookListWindow, ASelectedUnattendedRowIsDrawnWithItsSelectedImage) {
    OpenListWith({State(Computer("500000004", "g0", "sleeping"), "0", "1"), State(Computer("500000006", "g0", "plain"), "0", "0")});
    QTreeWidget* list = Page().scListView_Computers;
    // The pixels of the left end of the row's first cell, where its image is drawn, that `Kind` accepts.
    const auto imagePixels = [list](QTreeWidgetItem* row, auto&& kind) {
        const QImage shot = list->viewport()->grab().toImage().scaled(list->viewport()->size());
        const QRect cell = list->visualItemRect(row);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 20; ++x)
                count += kind(shot.pixelColor(x, y)) ? 1 : 0;
        return count;
    };
    const auto near16 = [](QColor seen) {
        const QColor image16(0x9FB4D0);
        return std::abs(seen.red() - image16.red()) <= 12 && std::abs(seen.green() - image16.green()) <= 12 &&
               std::abs(seen.blue() - image16.blue()) <= 12;
    };
    const auto light = [](QColor seen) { return seen.red() >= 180 && seen.green() >= 180 && seen.blue() >= 180; };
    const struct {
        const char* id;
        int own16;         // image 16 drawn before the selection
        bool lightMarked;  // a light mark drawn on the selection
    } rows[] = {
        {"500000004", 1, true},
        {"500000006", 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        QTreeWidgetItem* row = RowOf(QLatin1String(r.id));
        ASSERT_NE(row, nullptr);
        list->clearSelection();
        list->setCurrentItem(nullptr);
        EXPECT_EQ(imagePixels(row, near16) > 20, r.own16 == 1) << imagePixels(row, near16);
        list->setCurrentItem(row);
        ASSERT_TRUE(row->isSelected());
        EXPECT_EQ(imagePixels(row, light) > 20, r.lightMarked) << imagePixels(row, light);
        // Only the tinted outline of image 17 comes near image 16's colour, never its fill.
        EXPECT_LE(imagePixels(row, near16), 20);
    }
}

// A row that cannot be connected is written in grey: offline, and the own computer even online.
TEST_F(AddressBookListWindow, RowsThatCannotBeConnectedAreWrittenInGrey) {
    OpenListWith({State(Computer(GV_IDRemote.get().toStdString(), "g0", "self"), "1", "0"),
                  State(Computer("500000002", "g0", "plain"), "1", "0"), State(Computer("500000004", "g0", "away"), "0", "0")});
    QTreeWidget* list = Page().scListView_Computers;
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // Black text has pixels darker than any the grey text (#808080) draws.
    const auto darkTextPixels = [list](QTreeWidgetItem* row) {
        const QImage shot = list->viewport()->grab().toImage().scaled(list->viewport()->size());
        const QRect cell = list->visualItemRect(row);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left() + 20; x < cell.left() + list->columnWidth(0) + list->columnWidth(1); ++x) {
                const QColor seen = shot.pixelColor(x, y);
                count += seen.red() < 90 && seen.green() < 90 && seen.blue() < 90 ? 1 : 0;
            }
        return count;
    };
    const struct {
        QString id;
        bool grey;
    } rows[] = {{GV_IDRemote.get(), true}, {"500000002", false}, {"500000004", true}};
    for (const auto& r : rows) {
        QTreeWidgetItem* row = RowOf(r.id);
        ASSERT_NE(row, nullptr) << r.id.toStdString();
        EXPECT_EQ(darkTextPixels(row) == 0, r.grey) << r.id.toStdString() << ": " << darkTextPixels(row);
    }
}

TEST_F(AddressBookListWindow, AProtectedComputerIsCheckedWithTheDigestItsStoredPasswordHas) {
    ordered_json md5 = State(Computer("600000001", "g0", "md5"), "1", "0");
    md5["is_protected"] = "1";
    md5["custom_password"] = GetMD5Hex(QStringLiteral("open sesame")).toStdString();
    md5["password_remote"] = std::string(64, 'b');
    ordered_json sha = State(Computer("600000002", "g0", "sha"), "1", "0");
    sha["is_protected"] = "1";
    sha["custom_password"] = GetSHA256Hex(QStringLiteral("open sesame")).toStdString();
    OpenListWith({md5, sha, State(Computer("600000003", "g0", "off"), "0", "0")});
    ASSERT_EQ(md5["custom_password"].get<std::string>().size(), 32u);
    ASSERT_EQ(sha["custom_password"].get<std::string>().size(), 64u);

    const auto typeIntoPrompt = [](const QString& typed) {
        dialog_test::onDialog(QStringLiteral("FRM_REQUEST_PASSWORD"), [typed](QWidget* form) {
            auto* prompt = static_cast<TFRM_REQUEST_PASSWORD*>(form);
            prompt->edtPassword->setText(typed);
            prompt->btnConnect->click();
        });
    };
    const struct {
        const char* id;
        std::string passwordRemote;
    } targets[] = {{"600000001", md5["password_remote"]}, {"600000002", sha["password_remote"]}};
    for (const auto& [id, passwordRemote] : targets) {
        SCOPED_TRACE(id);
        // Wrong: the warning, and nothing asked.
        MessageBoxes boxes;
        uint64_t before = Now();
        typeIntoPrompt(QStringLiteral("open sesamE"));
        Window->ConnectToAddressBookComputer(QStringLiteral("c-") + QLatin1String(id));
        EXPECT_EQ(boxes.seen(), QStringList{"Warning|Wrong Password"});
        EXPECT_FALSE(WhereIsAsked(QLatin1String(id), before, 500ms));
        // Right, with blanks around: the attempt starts.
        before = Now();
        typeIntoPrompt(QStringLiteral("  open sesame "));
        Window->ConnectToAddressBookComputer(QStringLiteral("c-") + QLatin1String(id));
        EXPECT_TRUE(WhereIsAsked(QLatin1String(id), before));
        EXPECT_EQ(GV_NewConnectionParam.get().IdTHost, QLatin1String(id));
        // The attempt carries the computer's stored password, marked as a digest.
        const QString expected = QStringLiteral(R"("id_remote":"%1","password_remote":"%2")")
                                     .arg(QLatin1String(id), QString::fromStdString(passwordRemote));
        bool carried = false;
        for (const JournalEntry& e : Service.journal().entriesFrom(before + 1))
            if (e.path.contains(QStringLiteral("whereisthehost")))
                carried = e.text.contains(expected) && e.text.contains(QLatin1String(R"("hashed_password":"1")"));
        EXPECT_TRUE(carried);
        dialog_test::pumpFor(300);
    }

    // Offline: refused with its warning.
    MessageBoxes boxes;
    const uint64_t before = Now();
    Window->ConnectToAddressBookComputer(QStringLiteral("c-600000003"));
    EXPECT_EQ(boxes.seen(), QStringList{"Not connected|Selected computer is not connected"});
    EXPECT_FALSE(WhereIsAsked(QStringLiteral("600000003"), before, 500ms));
}

TEST_F(AddressBookListWindow, WithASearchAGroupRowShowsItsPartOfTheResultWithoutAFetch) {
    SetBook(Groups(3, 2));
    Window->settings().widgets().button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))->setChecked(true);
    UseAccount(kOperator);
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));
    Page().SearchBox_Computers->setText(QStringLiteral("alpha"));
    ASSERT_TRUE(Refresh());
    QTreeWidget* groups = Page().scListView_Groups;
    ASSERT_EQ(groups->topLevelItemCount(), 3);
    const uint64_t before = Now();
    groups->topLevelItem(1)->setSelected(true);
    dialog_test::pumpFor(200);
    EXPECT_EQ(BookRequests(before), 0);
    ASSERT_EQ(Page().scListView_Computers->topLevelItemCount(), 2);
    EXPECT_EQ(Book()._lastGroupselected, QStringLiteral("g1"));
}

}  // namespace

namespace {

// "Wake on lan" on a row of another network asks the web API, 5 s of the program's clock later,
// for the installations behind the row's public address, read from the row's own column. (A row
// of this computer's own network would broadcast: that runs only inside a network namespace,
// tests/endtoend/wake_on_lan_test.cpp.)
TEST_F(AddressBookListWindow, WakeOnLanOnARowOfAnotherNetworkSearchesThatNetwork) {
    ordered_json far = State(Computer("700000001", "g0", "far"), "0", "0");
    far["ipaddress_public"] = "198.51.100.9";
    far["ipaddress_lan"] = "192.168.77.5";
    far["mac_address"] = "AA-BB-CC-DD-EE-FF";
    OpenListWith({far});
    ManualClock& clock = HandClock.emplace();
    const uint64_t before = Now();
    Page().scListView_Computers->setCurrentItem(RowOf(QStringLiteral("700000001")));
    Window->addressBookLists().PopupMenu_AddressBookList()->actions()[1]->trigger();
    QString path;
    ASSERT_TRUE(dialog_test::waitPumping(
        [&] {
            clock.advance(500ms);
            for (const JournalEntry& e : Service.journal().entriesFrom(before + 1))
                if (e.path.startsWith(QStringLiteral("/rest/api/computers/pubip/")))
                    path = e.path;
            return !path.isEmpty();
        },
        20000))
        << "no search for the row's network";
    EXPECT_EQ(path, QStringLiteral("/rest/api/computers/pubip/198.51.100.9"));
}

}  // namespace
