// The connection-history page of a real main window at the local service, over real encrypted
// databases: which entries show as cards and rows (signed out and signed in), their texts and
// pictures, entries that are damaged, the online states the service reports, connecting, aliases,
// removal and the view switch kept across a restart of the window.

#include "tests/ui/addressbook/address_book_fixture.h"

#include "server/last_password_cache.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/raw_database.h"
#include "ui/general_request.h"
#include "ui/history/connection_history.h"
#include "ui/history/history_card.h"
#include "ui/kit/toggle_switch.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

using namespace address_book_test;

namespace {

using namespace std::chrono_literals;

constexpr QRgb kShotColour = 0x20C040;

// "yyyymmddhhnnss" of the n-th minute of a day: a later n is a newer entry.
QString Stamp(int n) { return QStringLiteral("20260301%1%2").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0')) + QStringLiteral("00"); }
QString HostId(int n) { return QString::number(500000000 + n); }

class HistoryWindow : public AddressBookWindow {
protected:
    struct Row {
        QString id;
        QString name;
        QString stamp;
        int duration = 0;
        QString mac{};
        QString publicIp{};
        QString lanIp{};
    };
    void Add(const Row& row) {
        TDBUser::HistoryHostConnection entry;
        entry.host_id = row.id;
        entry.Host_computername = row.name;
        entry.Host_computerdescr = QStringLiteral("desk ") + row.id;
        entry.Host_companyorganization = QStringLiteral("Org");
        entry.Host_ip = row.publicIp;
        entry.Host_lanip = row.lanIp;
        entry.Host_osversion = QStringLiteral("Linux");
        entry.Host_versionremote = QStringLiteral("5.0");
        entry.Last_connection_datetime = row.stamp;
        entry.Last_connection_duration = row.duration;
        entry.mac_address = row.mac;
        Databases.User->InsertHistoryHostConnection(entry);
    }
    // A screenshot of one colour at that size, stored as the program stores one.
    void Shot(const QString& id, int width, int height) {
        std::vector<uint8_t> pixels(size_t(width) * height * 3);
        for (size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i] = qRed(kShotColour);
            pixels[i + 1] = qGreen(kShotColour);
            pixels[i + 2] = qBlue(kShotColour);
        }
        ASSERT_TRUE(Databases.User->UpdateHystory(id, 0, TDBUser::RgbScreenshot{pixels.data(), qint64(pixels.size()), width, height}));
    }
    RawDatabase Raw() { return RawDatabase(Databases.UserFolder.path() + QStringLiteral("/") + TDBUser::DatabaseFileName); }

    ConnectionHistory& History() { return Window->history(); }
    QTreeWidget* List() { return History().widgets().scListView_ListCrono; }
    QList<TFRHistoryWide*> Cards() { return History().cards(); }
    QStringList CardIds() {
        QStringList ids;
        for (TFRHistoryWide* card : Cards())
            ids << card->_idRemote;
        return ids;
    }
    // Opens the page with the view given (true: cards) and waits for its load.
    void Open(bool cards) {
        Databases.User->SetConfigValue(QStringLiteral("ListCronoType"), cards ? QStringLiteral("Card") : QStringLiteral("List"),
                                       cards ? 1 : 0);
        const int loads = History().loadsDone();
        W().scGPCharGlyphButton_OutBoundHistory->click();
        ASSERT_EQ(W().PGV_Main->currentWidget(), W().Page_Cronologia);
        ASSERT_TRUE(dialog_test::waitPumping([&] { return History().loadsDone() > loads; }, 30000));
    }
    // The colour in the middle of a card's picture.
    static QRgb PictureColour(const TFRHistoryWide& card) {
        return card.img_screenshot->pixmap().toImage().pixel(TFRHistoryWide::kPictureWidth / 2, TFRHistoryWide::kPictureHeight / 2) &
               0xFFFFFF;
    }
    static bool Grey(const QLabel* label) {
        return label->palette().color(QPalette::WindowText) == QColor(TFRHistoryWide::kOfflineText);
    }
    QTreeWidgetItem* RowOf(const QString& id) {
        for (int r = 0; r < List()->topLevelItemCount(); ++r)
            if (List()->topLevelItem(r)->text(ConnectionHistory::siHostId + 1) == id)
                return List()->topLevelItem(r);
        return nullptr;
    }
    void Select(QTreeWidgetItem* row) {
        List()->setCurrentItem(row);
        row->setSelected(true);
    }
    // The service reports these hosts online and every other offline.
    void OnlineAre(const QStringList& ids, const QStringList& all) {
        ordered_json answer = ordered_json::object();
        for (const QString& id : all)
            answer[id.toStdString()] = ids.contains(id) ? "true" : "false";
        Service.setOverride(QStringLiteral("PUT"), QStringLiteral("/rest/api/computers/isonline"),
                            {.status = 200, .body = QByteArray::fromStdString(answer.dump())});
    }
};

TEST(HistoryTexts, DurationsNamesAndTimes) {
    const struct {
        qint64 seconds;
        const char* text;
    } durations[] = {{0, "00 s"}, {59, "59 s"}, {61, "01.01 m"}, {3599, "59.59 m"}, {3661, "01:01.01 h"}, {360000, "100:00.00 h"}};
    for (const auto& d : durations)
        EXPECT_EQ(HistoryDurationText(d.seconds), QLatin1String(d.text)) << d.seconds;
    EXPECT_EQ(HistoryDisplayName(QStringLiteral("desk"), QStringLiteral("pc"), QStringLiteral("123456789")), QStringLiteral("@desk"));
    EXPECT_EQ(HistoryDisplayName(QString(), QStringLiteral("pc"), QStringLiteral("123456789")), QStringLiteral("pc"));
    EXPECT_EQ(HistoryDisplayName(QString(), QString(), QStringLiteral("123456789")), QStringLiteral("123 456 789"));
    EXPECT_EQ(HistoryConnectionTime(QStringLiteral("20260315143005")), QStringLiteral("15/03/2026 14:30"));
    for (const char* bad : {"", "not a date", "2026031", "20261399143005"})
        EXPECT_EQ(HistoryConnectionTime(QLatin1String(bad)), QString()) << bad;
    const QStringList online{QStringLiteral("123456789=true"), QStringLiteral("987654321=false")};
    EXPECT_TRUE(HistoryHostOnline(online, QStringLiteral("123 456 789")));
    EXPECT_FALSE(HistoryHostOnline(online, QStringLiteral("987654321")));
    EXPECT_FALSE(HistoryHostOnline(online, QStringLiteral("111222333")));
}

TEST_F(HistoryWindow, TheHistoryButtonShowsThePageAndAsksFirstAboutUnsavedSettings) {
    W().PGV_Main->setCurrentWidget(W().Page_Opzioni);
    Window->setSettingsModified(true);
    QStringList asked;
    dialog_test::onDialog(QStringLiteral("MessageForm"), [&asked](QWidget* box) {
        asked << box->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
        box->findChild<QPushButton*>(QStringLiteral("btnAnnulla"))->click();
    });
    W().scGPCharGlyphButton_OutBoundHistory->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Changes you made may not be saved. Continue anyway ?")});
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Opzioni) << "answered No: the settings stay";
    Window->setSettingsModified(false);
    W().scGPCharGlyphButton_OutBoundHistory->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Cronologia);
    EXPECT_TRUE(W().scGPCharGlyphButton_OutBoundHistory->isChecked());
}

TEST_F(HistoryWindow, SignedOutFourCardsSignedInThirtyNewestFirst) {
    for (int n = 0; n < 40; ++n)
        Add({HostId(n), n == 39 ? QString() : QStringLiteral("pc%1").arg(n), Stamp(n), n});
    Databases.User->InsertAlias(HostId(38), QStringLiteral("front desk"));
    Open(true);
    ASSERT_EQ(CardIds(), (QStringList{HostId(39), HostId(38), HostId(37), HostId(36)}));
    EXPECT_EQ(Cards()[0]->objectName(), QStringLiteral("FR_HistoryWide0"));
    EXPECT_EQ(Cards()[0]->scGPLabel_CompanyName->text(), QStringLiteral("500 000 039")) << "no alias, no name: the grouped ID";
    EXPECT_EQ(Cards()[1]->scGPLabel_CompanyName->text(), QStringLiteral("@front desk"));
    EXPECT_EQ(Cards()[2]->scGPLabel_CompanyName->text(), QStringLiteral("pc37"));
    EXPECT_EQ(Cards()[1]->pos(), QPoint(TFRHistoryWide::kWidth, 0));
    EXPECT_EQ(Cards()[3]->pos(), QPoint(3 * TFRHistoryWide::kWidth, 0));
    EXPECT_FALSE(History().widgets().scGPPanel_WorkerCirclePB->isVisible());

    UseAccount(kOperator);
    History().scGPCharGlyphButton_UpdateHistoryClick();
    ASSERT_EQ(Cards().size(), 30);
    EXPECT_EQ(Cards()[4]->pos(), QPoint(0, TFRHistoryWide::kHeight)) << "four a row";
    EXPECT_EQ(Cards()[29]->_idRemote, HostId(10));
    // The list shows the same entries with their thirteen sub-items.
    History().widgets().scGPToggleSwitch_ListCrono->setChecked(false);
    ASSERT_EQ(List()->topLevelItemCount(), 30);
    const QTreeWidgetItem* newest = List()->topLevelItem(0);
    EXPECT_EQ(newest->text(0), QStringLiteral("500 000 039"));
    EXPECT_EQ(newest->text(1), QStringLiteral("500 000 039"));
    EXPECT_EQ(newest->text(8), QStringLiteral("01/03/2026 00:39 (39 s)"));
    EXPECT_EQ(List()->topLevelItem(1)->text(1), QStringLiteral("@front desk"));
    EXPECT_EQ(List()->topLevelItem(1)->text(10), QStringLiteral("front desk"));
    EXPECT_EQ(newest->text(12), HostId(39));
}

TEST_F(HistoryWindow, ACardShowsItsTextsAndOnlyAThumbnailOfItsOwnSize) {
    Add({HostId(1), QStringLiteral("small"), Stamp(1), 3661});
    Add({HostId(2), QStringLiteral("exact"), Stamp(2), 61});
    Add({HostId(3), QStringLiteral("none"), Stamp(3), 59, QString(120, QLatin1Char('A'))});
    Shot(HostId(1), 100, 50);
    Shot(HostId(2), TFRHistoryWide::kPictureWidth, TFRHistoryWide::kPictureHeight);
    Open(true);
    ASSERT_EQ(CardIds(), (QStringList{HostId(3), HostId(2), HostId(1)}));
    EXPECT_EQ(Cards()[0]->scGPLabel_Duration->text(), QStringLiteral("01/03/2026 00:03 - duration: 59 s"));
    EXPECT_EQ(Cards()[1]->scGPLabel_Duration->text(), QStringLiteral("01/03/2026 00:02 - duration: 01.01 m"));
    EXPECT_EQ(Cards()[2]->scGPLabel_Duration->text(), QStringLiteral("01/03/2026 00:01 - duration: 01:01.01 h"));
    EXPECT_EQ(Cards()[0]->_mac_addresses.size(), 99) << "the addresses are read from position 0 for 100: 99 characters";
    EXPECT_EQ(Cards()[1]->scGPLabel_ID_White->text(), QStringLiteral("500 000 002"));
    EXPECT_EQ(Cards()[1]->img_screenshot->toolTip(), QStringLiteral("Click to connect to exact - Org - desk 500000002"));
    EXPECT_FALSE(Cards()[1]->placeholderShown());
    EXPECT_EQ(PictureColour(*Cards()[1]), kShotColour);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Cards()[i]->placeholderShown());
        // A darker tone of the program's orange: each channel (random 0..149 + channel) / 2.
        const QColor tone(PictureColour(*Cards()[i]));
        EXPECT_GE(tone.red(), 0xF4 / 2);
        EXPECT_LE(tone.red(), (149 + 0xF4) / 2);
        EXPECT_LE(tone.green(), (149 + 0x43) / 2);
        EXPECT_LE(tone.blue(), (149 + 0x0C) / 2);
    }
}

TEST_F(HistoryWindow, DamagedEntriesShowTheirCardAndEveryLaterOne) {
    Add({HostId(4), QStringLiteral("broken shot"), Stamp(4), 1});
    Add({HostId(3), QStringLiteral("no date"), QStringLiteral("not a date at all"), 2});
    Add({HostId(2), QString(5000, QLatin1Char('n')), Stamp(2), 3});
    Add({HostId(1), QStringLiteral("last"), Stamp(1), 4});
    Raw().Execute(QStringLiteral("UPDATE History SET screenshot = X'424D0102030405' WHERE Host_id = '%1'").arg(HostId(4)));
    Open(true);
    // "not a date" sorts after the digits: newest first, as the database orders them.
    ASSERT_EQ(Cards().size(), 4) << "every entry after the broken screenshot is shown";
    TFRHistoryWide* broken = Cards()[1];
    ASSERT_EQ(broken->_idRemote, HostId(4));
    EXPECT_TRUE(broken->placeholderShown());
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.Load_History - scrshot Except] - ")));
    TFRHistoryWide* undated = Cards()[0];
    ASSERT_EQ(undated->_idRemote, HostId(3));
    EXPECT_EQ(undated->scGPLabel_Duration->text(), QStringLiteral("duration: 02 s"));
    TFRHistoryWide* longName = Cards()[2];
    EXPECT_LT(longName->scGPLabel_CompanyName->text().size(), 100);
    EXPECT_TRUE(longName->scGPLabel_CompanyName->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(Cards()[3]->_idRemote, HostId(1));
}

TEST_F(HistoryWindow, SignedInTheServicesOnlineStatesMarkCardsAndRows) {
    const QStringList all{HostId(1), HostId(2)};
    Add({HostId(1), QStringLiteral("up"), Stamp(1), 1});
    Add({HostId(2), QStringLiteral("down"), Stamp(2), 1, QStringLiteral("AA-BB-CC-DD-EE-FF")});
    OnlineAre({HostId(1)}, all);
    UseAccount(kOperator);
    Open(true);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return !Window->historyRefreshAsked(); }, 30000));
    ASSERT_EQ(CardIds(), (QStringList{HostId(2), HostId(1)}));
    TFRHistoryWide* down = Cards()[0];
    TFRHistoryWide* up = Cards()[1];
    EXPECT_TRUE(up->online());
    EXPECT_FALSE(Grey(up->scGPLabel_CompanyName));
    EXPECT_FALSE(down->online());
    EXPECT_EQ(down->img_screenshot->toolTip(), QStringLiteral("Remote client is not connected"));
    for (QLabel* label : {down->scGPLabel_ID_White, down->scGPLabel_CompanyName, down->scGPLabel_Organizations,
                          down->scGPLabel_LastConnDate, down->scGPLabel_Duration})
        EXPECT_TRUE(Grey(label)) << label->objectName().toStdString();
    down->popMenu_FunctionPopup();
    EXPECT_FALSE(down->Connect->isEnabled());
    EXPECT_TRUE(down->wakeonlan->isEnabled());
    up->popMenu_FunctionPopup();
    EXPECT_TRUE(up->Connect->isEnabled());
    EXPECT_FALSE(up->wakeonlan->isEnabled());

    History().widgets().scGPToggleSwitch_ListCrono->setChecked(false);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return RowOf(HostId(2)) && RowOf(HostId(2))->text(9) == QLatin1String("0"); }, 30000));
    EXPECT_EQ(RowOf(HostId(1))->text(9), QStringLiteral("1"));
    EXPECT_EQ(RowOf(HostId(2))->foreground(1).color(), QColor(TFRHistoryWide::kOfflineText));

    // A failed answer, then one that is no JSON: the marks stay as they were.
    for (const HttpAnswer& bad : {HttpAnswer{.status = 500, .body = "{}"}, HttpAnswer{.status = 200, .body = "<<garbage"}}) {
        Service.setOverride(QStringLiteral("PUT"), QStringLiteral("/rest/api/computers/isonline"), bad);
        const uint64_t before = Now();
        Window->askHistoryRefresh();
        ASSERT_TRUE(dialog_test::waitPumping([&] { return RequestCount(QStringLiteral("/computers/isonline"), before) >= 2; }, 30000));
        EXPECT_EQ(RowOf(HostId(1))->text(9), QStringLiteral("1"));
        EXPECT_EQ(RowOf(HostId(2))->text(9), QStringLiteral("0"));
    }
}

TEST_F(HistoryWindow, SignedOutNoOnlineStateIsAskedAndTheListNeverConnects) {
    Add({HostId(1), QStringLiteral("up"), Stamp(1), 1});
    const uint64_t before = Now();
    Open(false);
    dialog_test::pumpFor(1500);
    EXPECT_EQ(RequestCount(QStringLiteral("/computers/isonline"), before), 0);
    ASSERT_NE(RowOf(HostId(1)), nullptr);
    EXPECT_EQ(RowOf(HostId(1))->text(9), QString()) << "undetermined";
    Select(RowOf(HostId(1)));
    History().scListView_ListCronoDblClick();
    dialog_test::pumpFor(500);
    EXPECT_EQ(RequestCount(QStringLiteral("/whereisthehost"), before), 0);
}

TEST_F(HistoryWindow, AListDoubleClickConnectsOnlyAnOnlineRowWithTheCachedPassword) {
    const QStringList all{HostId(1), HostId(2)};
    Add({HostId(1), QStringLiteral("up"), Stamp(1), 1});
    Add({HostId(2), QStringLiteral("down"), Stamp(2), 1});
    OnlineAre({HostId(1)}, all);
    UseAccount(kOperator);
    Open(false);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return RowOf(HostId(1)) && RowOf(HostId(1))->text(9) == QLatin1String("1"); }, 30000));
    MessageBoxes boxes;  // the service knows neither host: its answer is told and closed
    SetLastHostPwd(HostId(1), QStringLiteral("secret"), QStringLiteral("0"));
    SetLastHostPwd(HostId(2), QStringLiteral("secret"), QStringLiteral("0"));
    const uint64_t before = Now();
    Select(RowOf(HostId(2)));
    EXPECT_TRUE(History().PopupMenu_ListHistoryPopup());
    EXPECT_FALSE(History().PopupMenu_ListHistory()->findChild<QAction*>(QStringLiteral("Connect1"))->isEnabled());
    History().scListView_ListCronoDblClick();
    Select(RowOf(HostId(1)));
    History().scListView_ListCronoDblClick();
    ASSERT_TRUE(dialog_test::waitPumping([&] { return RequestCount(QStringLiteral("/whereisthehost"), before) >= 1; }, 30000));
    const std::vector<JournalEntry> asked = Requests(QStringLiteral("/whereisthehost"), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(HostId(1)));
    EXPECT_TRUE(GetLastHostPwd(HostId(1)).isEmpty()) << "the cached password was used up";
    EXPECT_FALSE(GetLastHostPwd(HostId(2)).isEmpty()) << "the offline row took nothing";
}

TEST_F(HistoryWindow, SignedOutACardsPictureConnectsWithTheCachedPassword) {
    Add({HostId(1), QStringLiteral("pc"), Stamp(1), 1});
    Open(true);
    ASSERT_EQ(Cards().size(), 1);
    MessageBoxes boxes;  // the service does not know the host: its answer is told and closed
    SetLastHostPwd(HostId(1), QStringLiteral("secret"), QStringLiteral("0"));
    const uint64_t before = Now();
    QTest::mouseClick(Cards()[0]->img_screenshot, Qt::LeftButton);
    ASSERT_TRUE(dialog_test::waitPumping([&] { return RequestCount(QStringLiteral("/whereisthehost"), before) >= 1; }, 30000));
    EXPECT_TRUE(Requests(QStringLiteral("/whereisthehost"), before)[0].text.contains(HostId(1)));
    EXPECT_TRUE(GetLastHostPwd(HostId(1)).isEmpty()) << "the cached password was used up";
    Cards()[0]->popMenu_FunctionPopup();
    EXPECT_FALSE(Cards()[0]->Connect->isEnabled()) << "no bullet: the menu's Connect stays disabled";
}

TEST_F(HistoryWindow, AnAliasOfOneCharacterIsRefusedAndAConfirmedOneIsStoredUnderTheHost) {
    Add({HostId(1), QStringLiteral("pc"), Stamp(1), 1});
    Open(false);
    Select(RowOf(HostId(1)));
    QStringList errors;
    bool refusedWhileOpen = false;
    dialog_test::onDialog(QStringLiteral("FGeneralRequest"), [&](QWidget* form) {
        auto* dialog = static_cast<TFGeneralRequest*>(form);
        EXPECT_EQ(dialog->ED_Value->text(), QString()) << "the edit starts empty";
        EXPECT_EQ(dialog->size(), QSize(TFGeneralRequest::kWidth, TFGeneralRequest::kHeight));
        dialog->ED_Value->setText(QStringLiteral("x"));
        dialog_test::onDialog(QStringLiteral("MessageForm"), [&, dialog = QPointer<TFGeneralRequest>(dialog)](QWidget* box) {
            errors << dialog_test::readAndCloseMessage(box);
            QTimer::singleShot(50, [&, dialog] {
                refusedWhileOpen = dialog && dialog->isVisible();
                if (!dialog)
                    return;
                dialog->ED_Value->setText(QStringLiteral("ab"));
                dialog->btnOK->click();
            });
        });
        dialog->btnOK->click();
    });
    History().Connect2Click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error|The alias must be at least 2 characters long")});
    EXPECT_TRUE(refusedWhileOpen);
    EXPECT_EQ(Databases.User->GetAliasFromId(HostId(1)), QStringLiteral("ab"));
    ASSERT_NE(RowOf(HostId(1)), nullptr);
    EXPECT_EQ(RowOf(HostId(1))->text(1), QStringLiteral("@ab")) << "the page was refreshed";
}

TEST_F(HistoryWindow, RemoveAnsweredNoChangesNothingAndYesDeletesTheHostsRows) {
    Add({HostId(1), QStringLiteral("keep"), Stamp(1), 1});
    Add({HostId(2), QStringLiteral("gone"), Stamp(2), 1});
    Open(true);
    ASSERT_EQ(Cards().size(), 2);
    QStringList asked;
    for (const char* answer : {"btnAnnulla", "OkButton"}) {
        dialog_test::onDialog(QStringLiteral("MessageForm"), [&asked, answer](QWidget* box) {
            asked << box->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
            box->findChild<QPushButton*>(QLatin1String(answer))->click();
        });
        Cards()[0]->Removefromhistory->trigger();
        ASSERT_TRUE(dialog_test::waitPumping([&] { return asked.size() == (answer[0] == 'b' ? 1 : 2); }, 30000));
        dialog_test::pumpFor(200);
    }
    EXPECT_EQ(asked.value(0), QStringLiteral("Remove gone (500 000 002) from history ?"));
    EXPECT_EQ(Raw().Value(QStringLiteral("SELECT COUNT(*) FROM History WHERE Host_id = '%1'").arg(HostId(2))), QStringLiteral("0"));
    EXPECT_EQ(Raw().Value(QStringLiteral("SELECT COUNT(*) FROM History WHERE Host_id = '%1'").arg(HostId(1))), QStringLiteral("1"));
    EXPECT_EQ(CardIds(), QStringList{HostId(1)}) << "the page was refreshed";
}

TEST_F(HistoryWindow, TheViewSwitchIsStoredAtOnceAndAWindowStartedAgainOpensTheSameView) {
    Add({HostId(1), QStringLiteral("pc"), Stamp(1), 1});
    Open(true);
    EXPECT_TRUE(History().widgets().scScrollBox_History->isVisible());
    EXPECT_FALSE(List()->isVisible());
    History().widgets().scGPToggleSwitch_ListCrono->setChecked(false);
    EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("ListCronoType")), 0);
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("ListCronoType")), QStringLiteral("List"));
    EXPECT_TRUE(List()->isVisible());
    EXPECT_FALSE(History().widgets().scScrollBox_History->isVisible());

    Window.reset();
    Window = std::make_unique<TPrimaryForm>();
    ShowAlone(*Window);
    const int loads = History().loadsDone();
    W().scGPCharGlyphButton_OutBoundHistory->click();
    ASSERT_TRUE(dialog_test::waitPumping([&] { return History().loadsDone() > loads; }, 30000));
    EXPECT_FALSE(History().widgets().scGPToggleSwitch_ListCrono->isChecked());
    EXPECT_TRUE(List()->isVisible());
    EXPECT_EQ(List()->topLevelItemCount(), 1);
}

// The history cannot be read (its table is gone) and the service answers the online states with
// an error: each switch of the view is stored all the same, and a window started again opens it.
TEST_F(HistoryWindow, TheViewSwitchIsStoredWhenTheRefreshFailsAndTheNextWindowOpensIt) {
    Add({HostId(1), QStringLiteral("pc"), Stamp(1), 1});
    Service.setOverride(QStringLiteral("PUT"), QStringLiteral("/rest/api/computers/isonline"), {.status = 500, .body = "{}"});
    UseAccount(kOperator);
    Open(true);
    Raw().Execute(QStringLiteral("ALTER TABLE History RENAME TO HistoryAway"));
    for (const bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "to cards" : "to the list");
        const auto failedLoads = [&] { return Captured.text().count(QStringLiteral("[TDBUser.GetHistoryEntries] EX ")); };
        const qsizetype failed = failedLoads();
        History().widgets().scGPToggleSwitch_ListCrono->setChecked(cards);
        ASSERT_TRUE(dialog_test::waitPumping(
            [&] { return failedLoads() > failed && (cards ? Cards().isEmpty() : List()->topLevelItemCount() == 0); }, 30000))
            << "the refresh did not fail";
        EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("ListCronoType")), cards ? QStringLiteral("Card") : QStringLiteral("List"));
        EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("ListCronoType")), cards ? 1 : 0);

        Window.reset();
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        const int started = History().loadsDone();
        W().scGPCharGlyphButton_OutBoundHistory->click();
        ASSERT_TRUE(dialog_test::waitPumping([&] { return History().loadsDone() > started; }, 30000));
        EXPECT_EQ(History().widgets().scGPToggleSwitch_ListCrono->isChecked(), cards);
        EXPECT_EQ(History().widgets().scScrollBox_History->isVisible(), cards);
        EXPECT_EQ(List()->isVisible(), !cards);
    }
}

}  // namespace
