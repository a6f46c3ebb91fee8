#pragma once
// A main window logged in at the local service over real encrypted databases, with accounts and
// address books at the service: what the address-book page shows, the requests and frames the
// service received, and helpers that answer the window's dialogs.

#include "foundation/global_vars.h"
#include "foundation/string_encryption.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/program_databases.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "tools/localservice/address_book.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/totp.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/otp_code_request_form.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/addressbook/address_book.h"
#include "ui/borderless_dialog.h"
#include "ui/message_form.h"
#include "ui/primary_form.h"
#include "ui/primary_form_widgets.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>

namespace address_book_test {

inline const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
inline const ServiceAccount kOperator{.username = "olga@example.test", .password = "pw-olga", .roles = "Admin",
                                      .idUser = "21", .idMasterAccount = "70", .maUsername = "master",
                                      .firstname = "Olga", .lastname = "Oak"};
inline const ServiceAccount kCodeOperator{.username = "bob@example.test", .password = "pw-bob", .roles = "user",
                                          .idUser = "22", .idMasterAccount = "70", .maUsername = "master",
                                          .firstname = "Bob", .lastname = "Builder", .totpSecret = kSecret};
inline const QString kBookOwner = QStringLiteral("70");

inline ordered_json Computer(const std::string& idRemote, const std::string& idGroup, const std::string& name) {
    return {{"id_remote", idRemote}, {"id_computer", "c-" + idRemote}, {"id_group", idGroup},
            {"name", name}, {"pc_name", name + "-pc"}, {"description", "desk of " + name},
            {"is_protected", "0"}, {"service_remote", "0"}, {"password_remote", std::string(64, 'c')}};
}

// `count` groups "g0".."g<count-1>" named "Group 0".., each with `computersEach` computers, and
// (when `ungrouped`) the default group with one computer "loner".
inline std::vector<BookGroup> Groups(int count, int computersEach = 1, bool ungrouped = false) {
    std::vector<BookGroup> groups;
    for (int g = 0; g < count; ++g) {
        BookGroup group{.owner = kBookOwner};
        const std::string id = "g" + std::to_string(g);
        group.members = {{"id_group", id}, {"name_group", "Group " + std::to_string(g)}};
        for (int c = 0; c < computersEach; ++c)
            group.computers.push_back(Computer(std::to_string(100000000 + g * 100 + c), id,
                                               "alpha" + std::to_string(g) + "_" + std::to_string(c)));
        groups.push_back(std::move(group));
    }
    if (ungrouped) {
        BookGroup none{.owner = kBookOwner, .isDefault = true};
        none.members = {{"id_group", "none"}, {"name_group", "No group"}};
        none.computers.push_back(Computer("900000001", "none", "alpha_loner"));
        groups.push_back(std::move(none));
    }
    return groups;
}

class AddressBookWindow : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        ASSERT_EQ(Databases.Install(), QString());
        GV_ConnectionRestricted = false;
        GV_UserInfoSet = true;
        ResetSession();
        Service.onServiceThread([](LocalServiceCore& core) {
            for (const ServiceAccount& account : {kOperator, kCodeOperator})
                core.state().accounts.add(account);
        });
        SetBook(Groups(3, 2, true));
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; },
                                std::chrono::seconds(30)));
        // The creation read the debug switch from the settings; the failures' lines are debug lines.
        GV_DebugMode = true;
        // Both filters on: online computers only, none without a group.
        for (const char* name : {"scGPCheckBox_ShowComputersNotConnected", "scGPCheckBox_ShowComputersWithNoGroup"})
            Window->settings().widgets().button(QLatin1String(name))->setChecked(false);
    }
    void TearDown() override {
        Window.reset();
        ResetSession();
        GV_UserInfoSet = false;
        WindowAtLocalServiceTest::TearDown();
    }
    static void ResetSession() {
        GV_OperatorInfo = CT_TOperatorInfo{};
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
        GV_AddressBookUnlockPassword = QString();
        SetTempCurrentMA(QString());
    }

    void SetBook(std::vector<BookGroup> groups) {
        Service.onServiceThread([&groups](LocalServiceCore& core) { return core.state().addressBook.set(std::move(groups)); });
    }
    // The account saved as the current one; `login` also signs it in (operator and token).
    void UseAccount(const ServiceAccount& account, bool login = true) {
        ASSERT_TRUE(MAF_SaveAccount(account.username, account.password, false));
        SetTempCurrentMA(JoinAccount(account.username, EncryptWithMachineKey(account.password)));
        if (login)
            ASSERT_EQ(MAF_TestMasterAccount(account.username, EncryptWithMachineKey(account.password)), 200);
    }

    AddressBook& Book() { return Window->addressBook(); }
    const AddressBookPageWidgets& Page() { return Book().widgets(); }
    PrimaryFormWidgets& W() { return Window->widgets(); }

    // Waits for the loads asked so far to have run and the page's controls to be enabled again.
    bool LoadsSettled(int before) {
        return dialog_test::waitPumping(
            [&] {
                return Book().loadsDone() > before && !Book().addressBookLoadAsked() && !Book().computersLoadAsked() &&
                       Page().SearchBox_Computers->isEnabled();
            },
            30000);
    }
    // Starts a load as the Refresh button does and waits for it.
    bool Refresh() {
        const int before = Book().loadsDone();
        Page().scGPCharGlyphButton_RefreshAddressBook->click();
        return LoadsSettled(before);
    }

    uint64_t Now() { return Service.journal().lastSequence(); }
    // The requests after `after` whose path ends with `tail`.
    std::vector<JournalEntry> Requests(const QString& tail, uint64_t after) {
        std::vector<JournalEntry> found;
        for (JournalEntry& entry : Service.journal().entriesFrom(after + 1))
            if (entry.kind == JournalKind::Request && entry.path.endsWith(tail))
                found.push_back(std::move(entry));
        return found;
    }
    int RequestCount(const QString& tail, uint64_t after) { return int(Requests(tail, after).size()); }
    // Every request after `after` to the address-book routes.
    int BookRequests(uint64_t after) {
        int count = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(after + 1))
            if (entry.kind == JournalKind::Request &&
                (entry.path.startsWith(QLatin1String("/rest/api/groups")) || entry.path.startsWith(QLatin1String("/rest/api/computers"))))
                ++count;
        return count;
    }
    // The frames the window sent after `after` whose text holds `word`.
    QStringList FramesIn(const QString& word, uint64_t after) {
        QStringList frames;
        for (const JournalEntry& entry : Service.journal().entriesFrom(after + 1))
            if (entry.kind == JournalKind::FrameIn && entry.text.contains(word))
                frames << entry.text;
        return frames;
    }

    QStringList ShownComputerIds() {
        QStringList ids;
        for (const TComputer2_0& computer : Book().FilteredComputer2_0)
            ids << computer.id_remote;
        return ids;
    }

    ProgramDatabases Databases;
    std::unique_ptr<TPrimaryForm> Window;
};

// Every message box that shows from now on: its title and text, closed with its first button.
class MessageBoxes {
public:
    MessageBoxes() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            QWidget* form = dialog_test::shownForm(QStringLiteral("MessageForm"));
            if (!form || form == FLast)
                return;
            FLast = form;
            FSeen << dialog_test::readAndCloseMessage(form);
        });
        FPoll.start(10);
    }
    QStringList seen() const { return FSeen; }

private:
    QTimer FPoll;
    QPointer<QWidget> FLast;
    QStringList FSeen;
};

}  // namespace address_book_test
