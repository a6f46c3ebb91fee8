// The window's address book: the page and its side button, the card/list switch, the card windows
// and loads of the interface, and the two messages that add a computer to a book.

#include "ui/primary_form.h"

#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "server/login_frames.h"
#include "ui/accounts/window_accounts.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/address_book_cards.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/addressbook/address_book_list_views.h"
#include "ui/addressbook/home_book_lists.h"
#include "ui/home/home_page_widgets.h"
#include "foundation/language_lookup.h"
#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "ui/request_password_form.h"
#include "ui/home/home_page.h"
#include "ui/kit/toggle_switch.h"
#include "ui/main_thread_sync_calls.h"
#include "ui/message_functions.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QToolButton>

namespace {

void DebugLog(const QString& Text) {
    if (GV_DebugMode)
        GF_WriteLog(Text, false);
}

}  // namespace

void TPrimaryForm::CreateAddressBook() {
    const SettingsWidgets& settings = FSettings->widgets();
    const auto ticked = [](QAbstractButton* box) {
        return [box = QPointer<QAbstractButton>(box)] { return box && box->isChecked(); };
    };
    FAddressBook = std::make_unique<AddressBook>(
        FWidgets.Page_Rubrica,
        AddressBookParts{
            .sideButton = FWidgets.scGPCharGlyphButton_AddressBook,
            .runOnMain =
                [this](const std::function<void()>& Work, const std::function<bool()>& KeepWaiting) {
                    FSyncCalls->RunAndWait(Work, [this, KeepWaiting] { return Alive() && KeepWaiting(); });
                },
            .buildCardView = [this] { PopulateScrollBoxGroups(); },
            .buildListView =
                [this] {
                    FAddressBookLists->PopulateListViewGroups();
                    const AddressBookPageWidgets& page = FAddressBook->widgets();
                    if (page.scListView_Computers->topLevelItemCount() == 0) {
                        auto* empty = new TNoItemscGPLabel(
                            page.scGPPanel_ListComputers, LF_TradStr(QStringLiteral("Click on single group to view the related computers")));
                        empty->setFont(page.scGPPanel_ListComputers->font());
                        empty->setGeometry(0, 0, page.scGPPanel_ListComputers->width(), 60);
                        empty->show();
                    }
                },
            .reloadComputers = [this] { FAddressBookCards->SingleGroupFrameClick(nullptr, false); },
            .showNotConnected = ticked(settings.button(QStringLiteral("scGPCheckBox_ShowComputersNotConnected"))),
            .showWithNoGroup = ticked(settings.button(QStringLiteral("scGPCheckBox_ShowComputersWithNoGroup"))),
        });
    FAddressBookCards = std::make_unique<AddressBookCards>(*FAddressBook, interfaceHandle<IAddressBookRole>());
    FAddressBookLists = std::make_unique<AddressBookListViews>(*FAddressBook, interfaceHandle<IAddressBookRole>());
    FHomeBookLists = std::make_unique<HomeBookLists>(HomeBookListsParts{
        .identityPage = FHome->widgets().scGPPageViewerPage_Anonymous,
        .scScrollBox_LastConnList = FHome->widgets().scScrollBox_LastConnList,
        .windowShown = [this] { return isVisible(); },
        .removeFromBook = [this](const QString& IdLicense) { RemoveHostFromAddressBook(IdLicense); },
        .connectTo =
            [this](const QString& HostId) {
                FWidgets.ed_IDTargetHost->setText(HostId);
                FWidgets.BT_connetti->click();
            },
        .confirm = {},
    });
    const AddressBookPageWidgets& book = FAddressBook->widgets();
    connect(FWidgets.scGPCharGlyphButton_AddressBook, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_AddressBookClick(); });
    connect(book.scGPToggleSwitch_ListOrCard, &QAbstractButton::toggled, this, [this] { scGPToggleSwitch_ListOrCardChange(); });
    connect(book.scGPButton_List, &QPushButton::clicked, this,
            [toggle = book.scGPToggleSwitch_ListOrCard] { toggle->setChecked(false); });
    connect(book.scGPButton_Card, &QPushButton::clicked, this,
            [toggle = book.scGPToggleSwitch_ListOrCard] { toggle->setChecked(true); });
}

void TPrimaryForm::scGPToggleSwitch_ListOrCardChange() {
    ToggleSwitch* toggle = FAddressBook->widgets().scGPToggleSwitch_ListOrCard;
    const bool card = toggle->isChecked();
    FAddressBookLists->FormatListHeader();
    FAddressBookCards->ClearNoItemLabels();
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("Listype"), card ? QStringLiteral("Card") : QStringLiteral("List"), card ? 1 : 0);
    StartLoadAddressBook(toggle->objectName());
}

// A cancelled prompt is no wrong password: it warns of nothing.
void TPrimaryForm::scGPCharGlyphButton_AddressBookClick() {
    QWidget* target = FWidgets.Page_Rubrica;
    TDBUser* user = GV_UserDB.load();
    const QString abp = user ? user->GetConfigValueS(QStringLiteral("ABP")) : QString();
    bool granted = abp.isEmpty() || !GV_AddressBookUnlockPassword.get().isEmpty();
    bool cancelled = false;
    if (!granted) {
        DebugLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_AddressBookClick] get password  "));
        const std::optional<QString> answer = MU_AskPassword(QStringLiteral("Password"), QStringLiteral("Address book password"));
        DebugLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_AddressBookClick] verify password  "));
        cancelled = !answer;
        granted = answer && *answer == DecryptWithMachineKey(abp);
    }
    if (granted) {
        GV_AddressBookUnlockPassword = abp;
        if (!abp.isEmpty())
            FSettings->widgets().scGPCharGlyphButton_LockAddressBook->show();
        DebugLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_AddressBookClick]  open  address book "));
        FWidgets.scGPCharGlyphButton_AddressBook->setChecked(true);
        FSettings->widgets().scGPPanel_RightButtonContainer->show();
    } else {
        DebugLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_AddressBookClick] could not open  "));
        FWidgets.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
        target = FWidgets.Page_Home;
        if (!cancelled)
            MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("Password not valid. You cannot access address book"));
    }
    if (GF_OperatorLoggedIn()) {
        FSettings->checkPendingSettings(target);
    } else {
        FAccounts->RememberPageForLogin(target);
        FSettings->checkPendingSettings(FWidgets.Page_Home, FHome->widgets().scGPPageViewerPage_Login,
                                        FHome->widgets().scGPPageViewerPage_ZandrexProducts);
    }
    // The option buttons are exclusive: the one of the page now shown is the pressed one.
    if (FWidgets.PGV_Main->currentWidget() == FWidgets.Page_Home)
        FWidgets.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
}

void TPrimaryForm::SetGroupIndex(int32_t aValue) { FAddressBook->_groupIndex = aValue; }
int32_t TPrimaryForm::GetGroupIndex() const { return FAddressBook->_groupIndex; }
void TPrimaryForm::SetGroupOffSet(int32_t aValue) { FAddressBook->_groupOffset = aValue; }
int32_t TPrimaryForm::GetGroupOffSet() const { return FAddressBook->_groupOffset; }
void TPrimaryForm::SetComputerIndex(int32_t value) { FAddressBook->_computerIndex = value; }
int32_t TPrimaryForm::GetComputerIndex() const { return FAddressBook->_computerIndex; }
void TPrimaryForm::SetComputerOffSet(int32_t value) { FAddressBook->_computerOffset = value; }
int32_t TPrimaryForm::GetComputerOffSet() const { return FAddressBook->_computerOffset; }

// The card view's builders; the computer loader the group cards replace ends first.
void TPrimaryForm::PopulateScrollBoxGroups() {
    FAddressBook->StopComputersLoader();
    FAddressBookCards->PopulateScrollBoxGroups();
    FWidgets.scGPCharGlyphButton_AddressBook->setChecked(true);
}
void TPrimaryForm::PopulateScrollBoxComputer(const QString& groupIdentifier) {
    FAddressBookCards->PopulateScrollBoxComputer(groupIdentifier);
}

void TPrimaryForm::StartLoadAddressBook(const QString& SenderName) { FAddressBook->StartLoadAddressBook(SenderName); }
void TPrimaryForm::StartLoadComputersInGroup() { FAddressBook->StartLoadComputersInGroup(); }

bool TPrimaryForm::AddHostToAddressBook2(const QString& id_host, const QString& password_host, const QString& id_group) {
    const QString own = GV_IDRemote.get();
    DebugLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBook2] - GV_IDRemote: ") + own);
    DebugLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBook2] - id_target: ") + id_host);
    QString frame;
    try {
        frame = AddToBookFrame({.idRemote = own, .idTarget = id_host, .passwordTarget = password_host, .idGroup = id_group});
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBook2] - JSmsg EX ") + CurrentExceptionText(), true);
        return false;
    }
    if (frame.isEmpty())
        return false;
    try {
        SendToSocketServer(frame);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBook2] - Except ") + CurrentExceptionText(), true);
        return false;
    }
    GF_WriteLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBook2] - id_host: ") + id_host, true);
    return true;
}

bool TPrimaryForm::AddHostToAddressBookFromRebranding(const QString& ma_username, const QString& id_target,
                                                      const QString& password_target) {
    try {
        DebugLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBookFromRebranding] - ma_username ") + ma_username);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBookFromRebranding] - id_host ") + id_target, true);
        SendToSocketServer(AutoAddToBookFrame({.idRemote = ma_username, .idTarget = id_target, .passwordTarget = password_target}));
        return true;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.AddHostToAddressBookFromRebranding] - Errore(): ") + CurrentExceptionText(), true);
        return false;
    }
}

void TPrimaryForm::ConnectToAddressBookComputer(const QString& identifier) {
    const TComputer2_0* found = FAddressBook->computers2_0.Find(identifier);
    if (!found)
        return;
    const TComputer2_0 computer = *found;  // a wait below may refill the lists
    if (computer.is_host_connected != 1) {
        MU_ShowWarning(QStringLiteral("Not connected"), QStringLiteral("Selected computer is not connected"));
        return;
    }
    FWidgets.ed_IDTargetHost->setText(FormatIDRemote(computer.id_remote));
    if (computer.is_protected == 1) {
        TFRM_REQUEST_PASSWORD prompt(this);
        prompt.setWindowTitle(LF_TradStr(QStringLiteral("Computer is password protected")));
        prompt.lblPassword->setText(LF_TradStr(QStringLiteral("Enter the password to unlock the computer")));
        prompt.exec();
        const QString typed = prompt._pwd.trimmed();
        if (typed.isEmpty())
            return;
        // The stored digest says which hash it is: MD5 up to 32 characters, SHA-256 beyond.
        const QString digest = computer.custom_password.size() <= 32 ? GetMD5Hex(typed) : GetSHA256Hex(typed);
        if (digest != computer.custom_password) {
            MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("Wrong Password"));
            return;
        }
    }
    const QString target = RemoveBlanks(computer.id_remote);
    GV_NewConnectionParam.update([&target](TNewConnectionParam& attempt) {
        attempt.isOnBook = true;
        attempt.IdTHost = target;
    });
    ConnectToHost(target, computer.password_remote, QStringLiteral("1"), QString(), QString(), QString(), QString(), QString());
}

void TPrimaryForm::RemoveHostFromAddressBook(const QString& identifier) {
    try {
        SendToSocketServer(RemFromBookFrame(GV_IDRemote.get(), GV_GuidRemote.get(), identifier));
    } catch (...) {
        // Nothing else is reported: the chips are rebuilt by the next list the service sends.
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RemoveHostFromAddressBook] EX ") + CurrentExceptionText(), true);
    }
}

void TPrimaryForm::ToggleComputerDetailsPanel(const QString& panelName) { FAddressBook->ToggleComputerDetailsPanel(panelName); }
