// The address-book page of a real main window at the local service: opening it (behind its
// password, or after a login), what each load asks the web service, the card windows of the
// paging frames, the repeats after a refused token or a verification code, answers that are no
// address book, and the two messages that add a computer to a book.

#include "address_book_fixture.h"

#include "foundation/program_log.h"
#include "ui/home/home_page.h"
#include "ui/home/home_page_widgets.h"
#include "ui/accounts/login_box.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_pages.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

using namespace address_book_test;

namespace {

TEST_F(AddressBookWindow, AnOperatorOpensThePageWithOneGroupsRequest) {
    UseAccount(kOperator);
    const uint64_t before = Now();
    const int loads = Book().loadsDone();
    W().scGPCharGlyphButton_AddressBook->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Rubrica);
    EXPECT_TRUE(W().scGPCharGlyphButton_AddressBook->isChecked());
    ASSERT_TRUE(LoadsSettled(loads));
    const std::vector<JournalEntry> asked = Requests(QStringLiteral("/rest/api/groupslite"), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, QStringLiteral("online=1&notindefgroup=1"));
    EXPECT_EQ(BookRequests(before), 1);
    // The default group is left out: computers without a group are not asked for.
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 3u);
    EXPECT_EQ(Book().groups2_0.size(), 3u);
    EXPECT_FALSE(Page().scGPPanel_SearchBoxGroupPB->isVisible());
    EXPECT_TRUE(Page().scGPCharGlyphButton_RefreshAddressBook->isEnabled());
    EXPECT_TRUE(Page().scGPToggleSwitch_ListOrCard->isEnabled());
}

TEST_F(AddressBookWindow, WithoutAnOperatorTheLoginComesFirstAndTheAcceptedLoginOpensThePage) {
    UseAccount(kOperator, false);
    W().scGPCharGlyphButton_AddressBook->click();
    const HomePageWidgets& home = Window->home().widgets();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Home);
    EXPECT_EQ(home.scGPPageViewer_Anonymous_Login->currentWidget(), home.scGPPageViewerPage_Login);
    EXPECT_EQ(home.scGPPageViewer_ConnectTo_ZandrexProducts->currentWidget(), home.scGPPageViewerPage_ZandrexProducts);
    EXPECT_TRUE(W().scGPCharGlyphButton_ControlloRemoto->isChecked());

    const uint64_t before = Now();
    const int loads = Book().loadsDone();
    TLoginBox& box = *home.scGPPanel_LoginBox;
    box.scGPEdit_Username->setText(kOperator.username);
    box.scGPPasswordEdit_PasswordLogin->setText(kOperator.password);
    box.scGPCheckBox_StayLoggedAndSave->setChecked(false);
    QTest::mouseClick(box.scGPButton_Login, Qt::LeftButton);
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Rubrica);
    ASSERT_TRUE(LoadsSettled(loads));
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 1);
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 3u);
}

TEST_F(AddressBookWindow, TheBookPasswordKeepsAWrongTextOutWithAWarningAndACancelWithout) {
    UseAccount(kOperator);
    Databases.User->SetConfigValue(QStringLiteral("ABP"), EncryptWithMachineKey(QStringLiteral("Book-pw")), 0);
    const struct {
        const char* typed;  // nullptr: cancelled
        bool opens;
        QStringList warnings;
    } cases[] = {
        {"book-pw", false, {"Warning|Password not valid. You cannot access address book"}},
        {nullptr, false, {}},
        {"Book-pw", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancelled");
        W().PGV_Main->setCurrentWidget(W().Page_Home);
        QStringList warnings;
        dialog_test::onDialog(QStringLiteral("MessageForm"), [&](QWidget* form) {
            auto* prompt = static_cast<TMessageForm*>(form);
            if (!c.typed) {
                prompt->btnAnnulla->click();
                return;
            }
            prompt->scEdit_Input->setText(QLatin1String(c.typed));
            prompt->OkButton->click();
            // A catcher left waiting would take a later case's message.
            if (c.warnings.isEmpty())
                return;
            dialog_test::onDialog(QStringLiteral("MessageForm"), [&warnings](QWidget* warning) {
                warnings << dialog_test::readAndCloseMessage(warning);
            });
        });
        W().scGPCharGlyphButton_AddressBook->click();
        dialog_test::pumpFor(300);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(W().PGV_Main->currentWidget(), c.opens ? W().Page_Rubrica : W().Page_Home);
        EXPECT_EQ(W().scGPCharGlyphButton_AddressBook->isChecked(), c.opens);
        EXPECT_EQ(Window->settings().widgets().scGPCharGlyphButton_LockAddressBook->isVisibleTo(W().Page_Opzioni), c.opens);
    }
    // Unlocked for the run: no question any more.
    W().PGV_Main->setCurrentWidget(W().Page_Home);
    W().scGPCharGlyphButton_AddressBook->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Rubrica);
}

TEST_F(AddressBookWindow, TheSearchTextDecidesWhatIsFetchedAndTheSettingsBoxesTheFlagsSent) {
    // This window's own computer is the one online: the service counts it as logged in.
    std::vector<BookGroup> groups = Groups(3, 2, true);
    groups[0].computers.push_back(Computer(GV_IDRemote.get().toStdString(), "g0", "alpha_self"));
    SetBook(std::move(groups));
    UseAccount(kOperator);
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));

    // Exactly three characters: computers and groups that match, with both flags.
    uint64_t before = Now();
    const int searched = Book().loadsDone();
    Page().SearchBox_Computers->setText(QStringLiteral("pha"));
    QTest::keyClick(Page().SearchBox_Computers, Qt::Key_Return);
    ASSERT_TRUE(LoadsSettled(searched));
    EXPECT_EQ(BookRequests(before), 1);
    std::vector<JournalEntry> asked = Requests(QStringLiteral("/rest/api/computers"), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].query.startsWith(QLatin1String("filter="))) << asked[0].query.toStdString();
    EXPECT_TRUE(asked[0].query.endsWith(QLatin1String("&online=1&notindefgroup=1"))) << asked[0].query.toStdString();
    EXPECT_EQ(ShownComputerIds(), QStringList{GV_IDRemote.get()});
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 1u);

    // One or two characters: a warning and nothing asked.
    for (const char* typed : {"a", "al"}) {
        MessageBoxes boxes;
        before = Now();
        const int loads = Book().loadsDone();
        Page().SearchBox_Computers->setText(QLatin1String(typed));
        Page().scGPCharGlyphButton_RefreshAddressBook->click();
        dialog_test::waitPumping([&] { return !boxes.seen().isEmpty(); });
        dialog_test::pumpFor(300);
        EXPECT_EQ(boxes.seen(), QStringList{"Warning|Enter three or more characters"}) << typed;
        EXPECT_EQ(BookRequests(before), 0) << typed;
        EXPECT_EQ(Book().loadsDone(), loads) << typed;
        EXPECT_EQ(Book().FilteredComputer2_0.size(), 1u) << typed;
    }

    // Each settings box ticked clears its flag: offline computers come, then the one without a group.
    const SettingsWidgets& settings = Window->settings().widgets();
    const struct {
        const char* box;
        const char* flags;
        int computers;
        bool loner;
    } steps[] = {
        {"scGPCheckBox_ShowComputersNotConnected", "&online=0&notindefgroup=1", 7, false},
        {"scGPCheckBox_ShowComputersWithNoGroup", "&online=0&notindefgroup=0", 8, true},
    };
    Page().SearchBox_Computers->setText(QStringLiteral("alpha"));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.box);
        settings.button(QLatin1String(step.box))->setChecked(true);
        before = Now();
        ASSERT_TRUE(Refresh());
        asked = Requests(QStringLiteral("/rest/api/computers"), before);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].query.endsWith(QLatin1String(step.flags))) << asked[0].query.toStdString();
        EXPECT_EQ(int(Book().FilteredComputer2_0.size()), step.computers);
        EXPECT_EQ(ShownComputerIds().contains(QStringLiteral("900000001")), step.loner);
    }

    // An empty text: the groups, with the same flags.
    Page().SearchBox_Computers->clear();
    before = Now();
    ASSERT_TRUE(Refresh());
    asked = Requests(QStringLiteral("/rest/api/groupslite"), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, QStringLiteral("online=0&notindefgroup=0"));
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 4u);
}

TEST_F(AddressBookWindow, PagingFramesMoveTheWindowsWithoutAskingTheService) {
    SetBook(Groups(25));
    UseAccount(kOperator);
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));
    ASSERT_EQ(Book().FilteredGruppi2_0.size(), 25u);
    const uint64_t before = Now();

    const auto page = [&](const QString& frame, CardWindow shown) {
        const int loads = Book().loadsDone();
        Book().MovePagingWindow(frame, shown);
        EXPECT_TRUE(LoadsSettled(loads)) << frame.toStdString();
    };
    std::vector<CardWindow> groups{Book().groupWindow()};
    for (int i = 0; i < 5; ++i) {
        page(QStringLiteral("FR_MoreGroupsItem_20"), Book().groupWindow());
        groups.push_back(Book().groupWindow());
    }
    EXPECT_EQ(groups, (std::vector<CardWindow>{{0, 19}, {0, 29}, {0, 39}, {9, 49}, {19, 59}, {29, 69}}));
    for (int i = 0; i < 5; ++i)
        page(QStringLiteral("FR_LessGroupsItem_00"), Book().groupWindow());
    EXPECT_EQ(Book().groupWindow(), kFirstGroupWindow);

    std::vector<CardWindow> computers{Book().computerWindow()};
    for (int i = 0; i < 4; ++i) {
        page(QStringLiteral("FR_MoreItemComputers_5"), Book().computerWindow());
        computers.push_back(Book().computerWindow());
    }
    EXPECT_EQ(computers, (std::vector<CardWindow>{{0, 14}, {0, 29}, {0, 44}, {15, 59}, {30, 74}}));
    // The group window stays where it was while the computers page.
    page(QStringLiteral("FR_MoreGroupsItem_20"), Book().groupWindow());
    EXPECT_EQ(Book().groupWindow(), (CardWindow{0, 29}));
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 25u);
    EXPECT_EQ(BookRequests(before), 0);

    // Refresh goes back to the first pages, with a fetch.
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Book().groupWindow(), kFirstGroupWindow);
    EXPECT_EQ(Book().computerWindow(), kFirstComputerWindow);
    EXPECT_EQ(BookRequests(before), 1);
}

TEST_F(AddressBookWindow, ARefusedTokenIsRenewedOnceAndTheFetchRepeatedOnce) {
    UseAccount(kOperator);
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));

    // A token the service no longer knows: one renewal, one repeat, the book shown.
    CT_TTokenRestApiInfo stale = GV_TokenRestApiInfo.get();
    stale.sToken = QStringLiteral("stale-token");
    GV_TokenRestApiInfo = stale;
    uint64_t before = Now();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 2);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/oauth/clogin"), before), 1);
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 3u);
    EXPECT_NE(GV_TokenRestApiInfo.get().sToken, stale.sToken);

    // A service that refuses every time is asked again once only.
    Service.setOverride(QStringLiteral("GET"), QStringLiteral("/rest/api/groupslite"), {.status = 401, .body = "{}"});
    before = Now();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 2);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/oauth/clogin"), before), 1);
    EXPECT_TRUE(Book().FilteredGruppi2_0.empty());
    EXPECT_TRUE(Captured.text().contains(QLatin1String("401 again after a renewed token")));
}

TEST_F(AddressBookWindow, AVerificationCodeIsAskedOncePerAnswerAndACancelLeavesTheListsEmpty) {
    UseAccount(kCodeOperator, false);
    // Signed in as far as the window knows, with no token: the fetch logs in and meets the code.
    CT_TOperatorInfo signedIn;
    signedIn.sOperatorRole = kCodeOperator.roles;
    signedIn.username = kCodeOperator.username;
    GV_OperatorInfo = signedIn;

    int prompts = 0;
    const auto answerCodes = [&prompts](bool type) {
        dialog_test::onDialog(QStringLiteral("Form_OtpCodeRequest"), [&prompts, type](QWidget* form) {
            ++prompts;
            auto* dialog = static_cast<TForm_OtpCodeRequest*>(form);
            if (!type)
                return dialog->btnAnnulla->click();
            dialog_test::waitPumping([] { return Clock::currentDateTime().toSecsSinceEpoch() % 30 < 20; }, 15000);
            dialog->scGPEdit_VerificationCode->setText(CurrentTotpCode(kSecret));
            dialog->btnEnable->click();
        });
    };

    // Cancelled: nothing fetched, empty lists.
    answerCodes(false);
    uint64_t before = Now();
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 0);
    EXPECT_TRUE(Book().FilteredGruppi2_0.empty());

    // The code typed: the token kept and the fetch repeated.
    prompts = 0;
    answerCodes(true);
    before = Now();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 1);
    EXPECT_EQ(Book().FilteredGruppi2_0.size(), 3u);

    // A code login whose token is spent at once: the repeat meets "Require2FA" again and ends.
    GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
    Service.setOverride(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/mfa/login"),
                        {.status = 200,
                         .body = R"({"access_token":"spent","expires_in":"0","roles":"user","id_user":"22",)"
                                 R"("id_master_account":"70","ma_username":"master","firstname":"Bob",)"
                                 R"("lastname":"Builder","username":"bob@example.test","email":""})"});
    prompts = 0;
    answerCodes(true);
    before = Now();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/oauth/clogin"), before), 2);
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/groupslite"), before), 0);
    EXPECT_TRUE(Book().FilteredGruppi2_0.empty());
    EXPECT_TRUE(Captured.text().contains(QLatin1String("Require2FA again after a verification code")));
}

TEST_F(AddressBookWindow, AnswersThatAreNoAddressBookLeaveEmptyListsAndAUsablePage) {
    UseAccount(kOperator);
    W().scGPCharGlyphButton_AddressBook->click();
    ASSERT_TRUE(LoadsSettled(0));
    ASSERT_EQ(Book().FilteredGruppi2_0.size(), 3u);
    const struct {
        const char* what;
        int status;
        QByteArray body;
    } cases[] = {
        {"server error", 500, R"({"message":"boom"})"},
        {"not JSON", 200, "<html>no</html>"},
        {"cut short", 200, R"({"groups":[{"id_group":"g0","name_gr)"},
        {"wrong shape", 200, R"({"groups":{"id_group":"g0"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service.setOverride(QStringLiteral("GET"), QStringLiteral("/rest/api/groupslite"), {.status = c.status, .body = c.body});
        ASSERT_TRUE(Refresh());
        EXPECT_TRUE(Book().FilteredGruppi2_0.empty());
        EXPECT_TRUE(Book().groups2_0.empty());
        EXPECT_TRUE(Page().SearchBox_Computers->isEnabled());
        EXPECT_TRUE(Page().scGPButton_Card->isEnabled());
        EXPECT_FALSE(Page().scGPPanel_SearchBoxGroupPB->isVisible());
        EXPECT_FALSE(Page().scGPCircledProgressBar_SearchBoxGroupPB->isVisible());
    }
    EXPECT_TRUE(Captured.text().contains(QLatin1String("[TPrimaryForm.PopulateGroupList2_0] GetGroups fails with status code 500")));
}

TEST_F(AddressBookWindow, TheMessagesThatAddAComputerToABookGoOutAsWritten) {
    const QString digest(64, QLatin1Char('a'));
    uint64_t before = Now();
    EXPECT_TRUE(Window->AddHostToAddressBook2(QStringLiteral("123456789"), digest, QString()));
    EXPECT_TRUE(Window->AddHostToAddressBook2(QStringLiteral("123456789"), digest, QStringLiteral("g7")));
    const QString own = GV_IDRemote.get();
    const QStringList added = [&] {
        dialog_test::waitPumping([&] { return FramesIn(QStringLiteral("addtobook"), before).size() >= 2; });
        return FramesIn(QStringLiteral("\"addtobook\""), before);
    }();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0], QStringLiteral(R"({"msg":"addtobook","id_remote":"%1","id_target":"123456789","password_target":"%2","hashed_password":"1"})")
                            .arg(own, digest));
    EXPECT_EQ(added[1], QStringLiteral(R"({"msg":"addtobook","id_remote":"%1","id_target":"123456789","password_target":"%2","hashed_password":"1","id_group":"g7"})")
                            .arg(own, digest));

    before = Now();
    EXPECT_TRUE(Window->AddHostToAddressBookFromRebranding(QStringLiteral("partner"), QStringLiteral("987654321"), digest));
    EXPECT_TRUE(Window->AddHostToAddressBookFromRebranding(QStringLiteral("partner"), QStringLiteral("987654321"), QStringLiteral("plain")));
    ASSERT_TRUE(dialog_test::waitPumping([&] { return FramesIn(QStringLiteral("autoaddtobook"), before).size() >= 2; }));
    const QStringList auto_ = FramesIn(QStringLiteral("autoaddtobook"), before);
    EXPECT_EQ(auto_[0], QStringLiteral(R"({"msg":"autoaddtobook","ma_username":"partner","id_target":"987654321","password_target":"%1","hashed_password":"1"})")
                            .arg(digest));
    EXPECT_EQ(auto_[1], QStringLiteral(R"({"msg":"autoaddtobook","ma_username":"partner","id_target":"987654321","password_target":"plain","hashed_password":"0"})"));
}

}  // namespace

namespace {

// The admin area opens in the browser, not as a page: the page shown stays, with its own side
// button pressed and the admin-area button released. A refused token opens nothing and the
// button is usable again.
TEST_F(AddressBookWindow, TheAdminAreaLeavesThePageShownWithItsButtonPressed) {
    CT_TOperatorInfo admin;
    admin.sOperatorRole = QStringLiteral("Admin");
    GV_OperatorInfo = admin;
    W().PGV_Main->setCurrentWidget(W().Page_Cronologia);
    const uint64_t before = Now();
    W().scGPCharGlyphButton_AdminArea->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Cronologia);
    EXPECT_FALSE(W().scGPCharGlyphButton_AdminArea->isChecked());
    EXPECT_TRUE(W().scGPCharGlyphButton_OutBoundHistory->isChecked());
    EXPECT_TRUE(W().scGPCharGlyphButton_AdminArea->isEnabled());
    EXPECT_EQ(RequestCount(QStringLiteral("/rest/api/oauth/otp"), before), 0) << "no account: no token asked";
}

}  // namespace

namespace {

// "History" shows its page; leaving the settings with unsaved changes asks first, and No stays.
TEST_F(AddressBookWindow, TheHistoryButtonShowsItsPageAfterTheUnsavedSettingsQuestion) {
    W().scGPCharGlyphButton_OutBoundHistory->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Cronologia);

    QStringList asked;
    bool answer = false;
    Window->settings().setSeams({.askConfirm = [&](const QString& title, const QString&) {
        asked << title;
        return answer;
    }});
    Window->setQuestions([&](const QString& title, const QString&) {
        asked << title;
        return answer;
    });
    W().PGV_Main->setCurrentWidget(W().Page_Opzioni);
    Window->setSettingsModified(true);
    W().scGPCharGlyphButton_OutBoundHistory->click();
    EXPECT_EQ(asked, QStringList{"Settings not saved"});
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Opzioni);
    EXPECT_TRUE(W().scGPCharGlyphButton_Options->isChecked());
    answer = true;
    W().scGPCharGlyphButton_OutBoundHistory->click();
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Cronologia);
    EXPECT_TRUE(W().scGPCharGlyphButton_OutBoundHistory->isChecked());
}

}  // namespace
