#include "ui/settings/settings_pages.h"

#include "ui/settings/printers_page.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "ui/message_functions.h"
#include "ui/primary_form_widgets.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/account_check_mark.h"
#include "ui/settings/change_tracking.h"
#include "ui/settings/notifications_port.h"
#include "ui/settings/restricted_list.h"
#include "ui/settings/settings_lists.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

void SelectInItsViewer(QWidget* page) {
    if (auto* viewer = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr)
        viewer->setCurrentWidget(page);
}

QWidget* FindPage(QWidget* root, const char* name) { return root->window()->findChild<QWidget*>(QLatin1String(name)); }

}  // namespace

SettingsPages::SettingsPages(PrimaryFormWidgets& Main, SettingsChangeFlags& Flags, QObject* Parent)
    : QObject(Parent), Main(Main), Flags(Flags), W(SettingsWidgets::build(Main.Page_Opzioni, Main.scGPPageViewer_BodyOpzioni)) {
    ConnectChangeTracking(W, Flags, this);
    ConnectRestrictedList(W, this);
    ConnectRecordingControls(W, this, [this] { return FSeams.chooseFolder; });
    connect(W.scGPComboBox_Language, &QComboBox::currentIndexChanged, this, [this] { FLanguage.scGPComboBox_LanguageChange(); });
    PublishWindowsNotificationsSwitch(W.button(QStringLiteral("scGPToggleSwitch_WindowsNotifications")), this);
    FPrinters = new PrintersPage(W.scGPPageViewerPage_Printers, {});
    const QList<QToolButton*> side = W.sideButtons();
    for (int i = 0; i < side.size(); ++i)
        connect(side[i], &QToolButton::clicked, this, [this, i] { ShowSideButtonPage(i); });
    connect(W.scGPButton_CancelAllSettings, &QPushButton::clicked, this, [this] { checkPendingSettings(this->Main.Page_Home); });
    connect(W.scGPCharGlyphButton_Printers, &QToolButton::clicked, this, [this] { FPrinters->Refresh(); });
    connect(W.scGPCharGlyphButton_LockOptions, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_LockOptionsClick(); });
    connect(W.scGPCharGlyphButton_LockAddressBook, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_LockAddressBookClick(); });
    connect(Main.scGPCharGlyphButton_Options, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_OptionsClick(); });
    connect(W.scGPButton_SaveAllSettings, &QPushButton::clicked, this, [this] { FSave.scGPCharGlyphButton_SaveAllSettingsClick(); });
}

// The captions the window builds itself follow the new language.
void SettingsPages::AfterLanguageChange() {
    if (FWindowRetranslate)
        FWindowRetranslate();
    QWidget* window = W.root->window();
    if (auto* menu = window->findChild<QMenu*>(QStringLiteral("PopListControl")))
        for (QAction* action : menu->actions())
            if (!action->text().isEmpty())
                action->setText(LF_TradStr(action->text()));
    if (auto* signOut = window->findChild<QAction*>(QStringLiteral("SignOut_Menu")))
        signOut->setText(LF_TradStr(QStringLiteral("Sign out")));
    TranslateSpeedMenu(W.scGPComboBox_SpeedSetTuning);
}

void SettingsPages::setSeams(Seams Value) {
    FSeams = std::move(Value);
    SalvaOpzioniSeams write = FSave.writeSeams();
    write.askPassword = FSeams.askPassword;
    if (FSeams.warn)
        write.warn = [warn = FSeams.warn](const QString& title, const QString& text, const QStringList& arguments) {
            QString shown = text;
            for (int i = 0; i < arguments.size(); ++i)
                shown.replace(QLatin1Char('@') + QString::number(i + 1), arguments[i]);
            warn(title, shown);
        };
    write.setSocketProxy = FSeams.load.setSocketProxy;
    if (FSeams.load.proxyInfo)
        write.systemProxy = [ask = FSeams.load.proxyInfo](QString& host, int& port) {
            int32_t found = 0;
            const bool has = ask(host, found);
            port = found;
            return has;
        };
    FSave.setWriteSeams(std::move(write));
}

void SettingsPages::SetAllSettingsFields(const QString& Caller) { ::SetAllSettingsFields(W, Flags, FSeams.load, Caller); }

void SettingsPages::ShowAccountVerified(const QString& State) { ::ShowAccountVerified(W, State); }

bool SettingsPages::useMasterAccountSwitch() const { return W.masterAccountPanel.toggle->isChecked(); }

void SettingsPages::LoadRecordingSettings() { ::LoadRecordingSettings(W); }

// "Info" and the printers page, which hold no settings, hide the bottom bar; every other page
// shows it.
void SettingsPages::ShowSideButtonPage(int Index) {
    QToolButton* const button = W.sideButtons()[Index];
    button->setChecked(true);
    W.scGPPageViewer_BodyOpzioni->setCurrentWidget(W.bodyPages()[Index]);
    W.scGPPanel_RightButtonContainer->setVisible(button != W.scGPCharGlyphButton_about &&
                                                 button != W.scGPCharGlyphButton_Printers);
}

// A cancelled prompt is no wrong password: it warns of nothing.
void SettingsPages::scGPCharGlyphButton_OptionsClick() {
    TDBUser* user = GV_UserDB.load();
    const QString cp = user ? user->GetConfigValueS(QStringLiteral("CP")) : QString();
    if (!cp.isEmpty() && GV_SettingsUnlockPassword.get().isEmpty()) {
        if (GV_DebugMode)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_OptionsClick] verify password  "), false);
        const QString title = QStringLiteral("Password");
        const QString text = QStringLiteral("Program configuration password");
        const std::optional<QString> answer = FSeams.askPassword ? FSeams.askPassword(title, text) : MU_AskPassword(title, text);
        if (!answer || *answer != DecryptWithMachineKey(cp)) {
            if (GV_DebugMode)
                GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_OptionsClick] could not open  "), false);
            W.scGPCharGlyphButton_Settings->setChecked(false);
            Main.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
            if (answer) {
                const QString warning = QStringLiteral("Password not valid. You cannot access program settings");
                FSeams.warn ? FSeams.warn(QStringLiteral("Warning"), warning) : MU_ShowWarning(QStringLiteral("Warning"), warning);
            }
            // The option buttons are exclusive: the one of the page still shown is pressed again.
            if (Main.PGV_Main->currentWidget() == Main.Page_Opzioni)
                Main.scGPCharGlyphButton_Options->setChecked(true);
            return;
        }
    }
    GV_SettingsUnlockPassword = cp;
    W.scGPCharGlyphButton_LockOptions->setVisible(!cp.isEmpty());
    Main.scGPCharGlyphButton_Options->setChecked(true);
    ShowSideButtonPage(int(W.sideButtons().indexOf(W.scGPCharGlyphButton_Settings)));
    Main.PGV_Main->setCurrentWidget(Main.Page_Opzioni);
}

bool SettingsPages::AskConfirm(const QString& Title, const QString& Text) {
    return FSeams.askConfirm ? FSeams.askConfirm(Title, Text) : MU_AskConfirm(Title, Text) == 1;
}

void SettingsPages::checkPendingSettings(QWidget* Target) {
    LeaveTo(Target, FindPage(Main.PGV_Main, "scGPPageViewerPage_Anonymous"), FindPage(Main.PGV_Main, "scGPPageViewerPage_ConnectTo"), true);
}

void SettingsPages::checkPendingSettings(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage) {
    LeaveTo(Target, LoginPage, ProductsPage, false);
}

void SettingsPages::LeaveTo(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage, bool Reload) {
    if (!Flags._modified || Main.PGV_Main->currentWidget() != Main.Page_Opzioni) {
        ShowTarget(Target, LoginPage, ProductsPage);
        return;
    }
    if (!AskConfirm(QStringLiteral("Settings not saved"), QStringLiteral("Changes you made may not be saved. Continue anyway ?"))) {
        Main.PGV_Main->setCurrentWidget(Main.Page_Opzioni);
        Main.scGPCharGlyphButton_Options->setChecked(true);
        return;
    }
    if (Reload)
        SetAllSettingsFields(QStringLiteral("checkPendingSettings"));
    Flags._modified = false;
    Flags._donotcheckagain = true;
    ShowTarget(Target, LoginPage, ProductsPage);
}

void SettingsPages::ShowTarget(QWidget* Target, QWidget* LoginPage, QWidget* ProductsPage) {
    if (Target == Main.Page_Home) {
        SelectInItsViewer(LoginPage);
        SelectInItsViewer(ProductsPage);
        Main.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    }
    Main.PGV_Main->setCurrentWidget(Target);
}

void SettingsPages::scGPCharGlyphButton_LockOptionsClick() {
    checkPendingSettings(Main.Page_Home);
    if (Main.PGV_Main->currentWidget() != Main.Page_Opzioni) {
        GV_SettingsUnlockPassword = QString();
        W.scGPCharGlyphButton_LockOptions->hide();
    }
}

void SettingsPages::scGPCharGlyphButton_LockAddressBookClick() {
    GV_AddressBookUnlockPassword = QString();
    W.scGPCharGlyphButton_LockAddressBook->hide();
    Main.PGV_Main->setCurrentWidget(Main.Page_Home);
}
