#include "ui/settings/settings_widgets.h"

#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSizePolicy>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* Named(const QString& name, QWidget* parent) {
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    if (parent->layout())
        parent->layout()->addWidget(widget);
    return widget;
}

QWidget* Column(const QString& name, QWidget* parent) {
    QWidget* panel = Named<QWidget>(name, parent);
    new QVBoxLayout(panel);
    return panel;
}

ToggleSwitch* Switch(const char* name, const char* caption, QWidget* parent) {
    auto* toggle = Named<ToggleSwitch>(QLatin1String(name), parent);
    toggle->setCheckable(true);
    toggle->SetCaptionOn(QLatin1String(caption));
    toggle->SetCaptionOff(QLatin1String(caption));
    return toggle;
}

QCheckBox* Check(const char* name, const char* caption, QWidget* parent) {
    auto* box = Named<QCheckBox>(QLatin1String(name), parent);
    box->setText(QLatin1String(caption));
    return box;
}

QLineEdit* Edit(const char* name, const char* prompt, QWidget* parent) {
    auto* edit = Named<QLineEdit>(QLatin1String(name), parent);
    edit->setPlaceholderText(QLatin1String(prompt));
    return edit;
}

QComboBox* Combo(const char* name, const QStringList& items, QWidget* parent) {
    auto* combo = Named<QComboBox>(QLatin1String(name), parent);
    combo->addItems(items);
    return combo;
}

PasswordPair Pair(const char* name, const char* label, QWidget* parent) {
    PasswordPair pair;
    pair.box = Named<PasswordEdit>(QLatin1String(name), parent);
    pair.box->setPlaceholderText(QStringLiteral("Password"));
    pair.check = Named<PasswordEdit>(QLatin1String(name) + QStringLiteral("_Check"), parent);
    pair.check->setPlaceholderText(QStringLiteral("Confirm password"));
    pair.mismatch = Named<QLabel>(QLatin1String(label), parent);
    pair.mismatch->setText(QStringLiteral("Passwords do not match"));
    pair.mismatch->hide();
    return pair;
}

SwitchPanel Protected(const char* toggleName, const char* caption, const char* panelName, QWidget* page) {
    return {Switch(toggleName, caption, page), Column(QLatin1String(panelName), page)};
}

QToolButton* SideButton(const char* name, const char* caption, QWidget* menu) {
    auto* button = Named<QToolButton>(QLatin1String(name), menu);
    button->setText(QLatin1String(caption));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

QWidget* BodyPage(const char* name, QStackedWidget* body) {
    auto* page = new QWidget(body);
    page->setObjectName(QLatin1String(name));
    new QVBoxLayout(page);
    body->addWidget(page);
    return page;
}

void BuildSecurity(SettingsWidgets& w, QWidget* page) {
    w.unattendedPanel = Protected("scGPToggleSwitch_UnattendedAccess", "Set a custom password to access this computer",
                                  "scPanel_UnattendedPassword", page);
    w.unattended = Pair("scPasswordEdit_UnattendedAccess", "scGPLabel_PasswordNotMatch", w.unattendedPanel.panel);
    w.configurationPanel = Protected("scGPToggleSwitch_ConfigPasswordProtection", "Protect program configuration with a password",
                                     "scPanel_ProtectSoftwareConfiguration", page);
    w.configuration = Pair("scPasswordEdit_ProtectConfiguration", "scGPLabel_ConfigPasswordNotMatch", w.configurationPanel.panel);
    w.addressBookPanel = Protected("scGPToggleSwitch_AddressBookProtection", "Password protection for the address book",
                                   "scPanel_AddressBookProtection", page);
    w.addressBook = Pair("scGPPasswordEdit_AddressBook", "scGPLabel_AddressBookPasswordNotMatch", w.addressBookPanel.panel);
    Switch("scGPToggleSwitch_Enable2FA", "Enable Two-Factor Authentication", page);
    Switch("scGPToggleSwitch_Enable2FASavedLogin", "Enable for unattended access from address book", page);
    Switch("scGPToggleSwitch_EnableForReconnection", "Enable when reconnecting automatically (i.e. after updating)", page);
    Switch("scGPToggleSwitchRestrictIDIP", "Restrict access to the following IDs or IPs", page);
    w.scGPEdit_RestrictIDIP = Edit("scGPEdit_RestrictIDIP", "ID / IP", page);
    w.scGPGlyphButton_addIPID = Named<QToolButton>(QStringLiteral("scGPGlyphButton_addIPID"), page);
    w.scGPLabel_NotValidIDIP = Named<QLabel>(QStringLiteral("scGPLabel_NotValidIDIP"), page);
    w.scGPLabel_NotValidIDIP->setText(QStringLiteral("Insert valid ID or IP"));
    w.scGPLabel_NotValidIDIP->hide();
    Named<QLabel>(QStringLiteral("scGPLabel_RestrictIDIPInfo"), page)
        ->setText(QStringLiteral("When this access control list is enabled, only users with the following IPs or IDs will be able to "
                                 "connect to this computer."));
    w.scListBox_RestrictedIDIP = Named<QListWidget>(QStringLiteral("scListBox_RestrictedIDIP"), page);
    w.scListBox_RestrictedIDIP->setSelectionMode(QAbstractItemView::ExtendedSelection);
    w.scGPGlyphButton_RemovePID = Named<QToolButton>(QStringLiteral("scGPGlyphButton_RemovePID"), page);
    Named<QLabel>(QStringLiteral("scGPLabel_Permission"), page)->setText(QStringLiteral("Permission"));
    Check("scCheckBox_AllowRemoteControl", "Allow remote control (mouse, keyboard)", page);
    Check("scCheckBox_AllowChangeResolution", "Allow change screen resolution", page);
    Switch("scGPToggleSwitch_AllowHideDesktop", "Allow remove desktop background", page);
    Switch("scGPToggleSwitch_requireConfirmInConn", "Request confirmation for incoming connections", page);
    Switch("scGPToggleSwitch_allowFileSharing", "Allow file sharing", page);
    Switch("scGPToggleSwitch_ShareClipboard", "Allow the clipboard sharing", page);
    Switch("scGPToggleSwitch_PrivateMode", "Allow Privacy Mode", page);
}

void BuildConnection(SettingsWidgets& w, QWidget* page) {
    w.proxyPanel = Protected("scGPToggleSwitch_UseProxy", "Use a proxy server", "scPanel_ProxyConfig", page);
    QWidget* proxy = w.proxyPanel.panel;
    Switch("scGPToggleSwitch_DetectProxyServer", "Detect proxy server automatically", proxy);
    Edit("scEdit_AddressProxy", "Address", proxy);
    QLineEdit* port = Edit("scEdit_Portproxy", "Port", proxy);
    port->setMaxLength(5);
    port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), port));
    Edit("scEdit_UsernameProxy", "Username", proxy);
    w.proxy = Pair("scPasswordEdit_PasswordProxy", "scGPLabel_ProxyPasswordNotMatch", proxy);
    Named<QLabel>(QStringLiteral("scGPLabel_ServerSelection"), page)->setText(QStringLiteral("Server selection"));
    w.scGPComboBox_ConnectionServer = Combo("scGPComboBox_ConnectionServer", {}, page);
    FillServerList(w.scGPComboBox_ConnectionServer);
    Named<QLabel>(QStringLiteral("scGPLabel_SpeedSetTuning"), page)->setText(QStringLiteral("Video quality / Speed (fps)"));
    w.scGPComboBox_SpeedSetTuning = Combo("scGPComboBox_SpeedSetTuning", {}, page);
    CreateSpeedMenu(w.scGPComboBox_SpeedSetTuning);
    Switch("scGPToggleSwitch_fitToWindowAtConnection", "Fit to window when remote session begins", page);
    Named<QLabel>(QStringLiteral("scGPLabel_VideoCodec"), page)->setText(QStringLiteral("Default video codec (if supported)"));
    w.scGPComboBox_VideoCodec = Combo("scGPComboBox_VideoCodec", {}, page);
    FillCodecList(w.scGPComboBox_VideoCodec);
}

void BuildFileFolder(SettingsWidgets& w, QWidget* page) {
    w.impersonationPanel = Protected("scGPToggleSwitch_Impersonation", "Use the following account to access files and network paths",
                                     "scPanel_Impersonate", page);
    Edit("scEdit_Impersonation", "Username", w.impersonationPanel.panel);
    w.impersonation = Pair("scPasswordEdit_Impersonation", "scGPLabel_PasswordImpersonationNotMatch", w.impersonationPanel.panel);
}

void BuildAccount(SettingsWidgets& w, QWidget* page) {
    Edit("scEdit_AccountRole", "Account name / Role", page)->setReadOnly(true);
    Edit("scEdit_AccountFullName", "Full name", page)->setReadOnly(true);
    w.masterAccountPanel = Protected("scGPToggleSwitch_UseMasterAccount", "Use the following account:", "scPanel_MasterAccountSection", page);
    QWidget* panel = w.masterAccountPanel.panel;
    w.scComboBox_MasterAccounts = Combo("scComboBox_MasterAccounts", {}, panel);
    w.scGPCharGlyphButton_AccountCheck = new QToolButton(panel);
    w.scGPCharGlyphButton_AccountCheck->setObjectName(QStringLiteral("scGPCharGlyphButton_AccountCheck"));
    w.scGPCharGlyphButton_AccountCheck->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    w.scGPCharGlyphButton_AccountCheck->setAutoRaise(true);
    panel->layout()->removeWidget(w.scComboBox_MasterAccounts);
    auto* row = new QHBoxLayout;
    row->addWidget(w.scComboBox_MasterAccounts, 1);
    row->addWidget(w.scGPCharGlyphButton_AccountCheck);
    static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    w.scGPButton_ManageAccount = Named<QPushButton>(QStringLiteral("scGPButton_ManageAccount"), page);
    w.scGPButton_ManageAccount->setText(QStringLiteral("Accounts"));
}

void BuildGeneral(SettingsWidgets& w, QWidget* page) {
    Edit("scEdit_CompanyName", "Company / Workgroup", page);
    Edit("scEdit_ComputerDescription", "Computer description", page);
    Named<QLabel>(QStringLiteral("scGPLabel_AddressBook"), page)->setText(QStringLiteral("Address book"));
    Check("scGPCheckBox_ShowComputersWithNoGroup", "Show computers not assigned to a group", page);
    Check("scGPCheckBox_ShowComputersNotConnected", "Show computers not connected", page);
    Switch("scGPToggleSwitch_NotAllowAddAddressBook", "Do not allow to be added to an address book", page);
    Named<QLabel>(QStringLiteral("scGPLabel_Language"), page)->setText(QStringLiteral("Language"));
    w.scGPComboBox_Language = Combo("scGPComboBox_Language", {QStringLiteral("English")}, page);
    Named<QLabel>(QStringLiteral("scGPLabel_SystemAndDisplay"), page)->setText(QStringLiteral("System and Display"));
    Check("scCheckBox_LockScreenSessionEnd", "Lock screen on session end", page);
    Switch("scGPToggleSwitch_PreventSleep", "Prevent automatic sleep during connection", page);
    Named<QLabel>(QStringLiteral("scGPLabel_OtherOptions"), page)->setText(QStringLiteral("Other Options"));
    Switch("scGPToggleSwitch_MultiUser", "Multi-user mode (Terminal Server)", page);
    Switch("scGPToggleSwitch_ConsoleManagement", "Allow remote management from the management console", page);
    Switch("scGPToggleSwitch_LogMode", "Log mode", page);
    Named<QLabel>(QStringLiteral("scGPLabel_SessionRecording"), page)->setText(QStringLiteral("Session recording"));
    Switch("scGPToggleSwitch_AllowAutoRec", "Allow automatic session recording", page);
    Edit("scGPEdit_CustomRecordingPath", "Recording file path", page);
    Named<QPushButton>(QStringLiteral("scGPButton_SelPath"), page)->setText(QStringLiteral("Path"));
    Named<QLabel>(QStringLiteral("scGPLabel_SessionsData"), page)->setText(QStringLiteral("Sessions data management"));
    Switch("scGPToggleSwitch_PromptForNote", "Prompt for note at end of session", page);
    Named<QLabel>(QStringLiteral("scGPLabel_Notifications"), page)->setText(QStringLiteral("Notifications"));
    // On until a load says otherwise, as the store's default: balloons before the first load show.
    Switch("scGPToggleSwitch_WindowsNotifications", "Enable Windows notifications", page)->setChecked(true);
    Switch("scGPToggleSwitch_PromoNotifications", "Enable promo notifications", page);
    Switch("scGPToggleSwitch_BetaChannel", "Join the beta channel", page);
}

void BuildMenu(SettingsWidgets& w, QWidget* page) {
    w.Pan_OpzMenuSX = Column(QStringLiteral("Pan_OpzMenuSX"), page);
    QWidget* menu = w.Pan_OpzMenuSX;
    w.scGPCharGlyphButton_Security = SideButton("scGPCharGlyphButton_Security", "Security", menu);
    w.scGPCharGlyphButton_Connection = SideButton("scGPCharGlyphButton_Connection", "Connection", menu);
    w.scGPCharGlyphButton_FileFolder = SideButton("scGPCharGlyphButton_FileFolder", "File system", menu);
    w.scGPCharGlyphButton_Printers = SideButton("scGPCharGlyphButton_Printers", "Printer", menu);
    w.scGPCharGlyphButton_Account = SideButton("scGPCharGlyphButton_Account", "Account", menu);
    w.scGPCharGlyphButton_Settings = SideButton("scGPCharGlyphButton_Settings", "General", menu);
    w.scGPCharGlyphButton_about = SideButton("scGPCharGlyphButton_about", "Info", menu);
    w.scGPCharGlyphButton_LockOptions = Named<QToolButton>(QStringLiteral("scGPCharGlyphButton_LockOptions"), menu);
    w.scGPCharGlyphButton_LockOptions->setToolTip(QStringLiteral("Settings unlocked. click here to lock again"));
    w.scGPCharGlyphButton_LockOptions->hide();
    w.scGPCharGlyphButton_LockAddressBook = Named<QToolButton>(QStringLiteral("scGPCharGlyphButton_LockAddressBook"), menu);
    w.scGPCharGlyphButton_LockAddressBook->setToolTip(QStringLiteral("Address book unlocked. click here to lock again"));
    w.scGPCharGlyphButton_LockAddressBook->hide();
}

void BuildBottomBar(SettingsWidgets& w, QWidget* parent) {
    w.scGPPanel_RightButtonContainer = Named<QWidget>(QStringLiteral("scGPPanel_RightButtonContainer"), parent);
    auto* row = new QHBoxLayout(w.scGPPanel_RightButtonContainer);
    row->addStretch();
    w.scGPButton_SaveAllSettings = Named<QPushButton>(QStringLiteral("scGPButton_SaveAllSettings"), w.scGPPanel_RightButtonContainer);
    w.scGPButton_SaveAllSettings->setText(QStringLiteral("Save all"));
    w.scGPButton_SaveAllSettings->setToolTip(QStringLiteral("Save all settings"));
    w.scGPButton_CancelAllSettings = Named<QPushButton>(QStringLiteral("scGPButton_CancelAllSettings"), w.scGPPanel_RightButtonContainer);
    w.scGPButton_CancelAllSettings->setText(QStringLiteral("Cancel"));
    w.scGPButton_CancelAllSettings->hide();
}

}  // namespace

SettingsWidgets SettingsWidgets::build(QWidget* Page, QStackedWidget* Body) {
    SettingsWidgets w;
    w.root = Page;
    w.scGPPageViewer_BodyOpzioni = Body;
    delete Page->layout();
    auto* row = new QHBoxLayout;
    BuildMenu(w, Page);
    row->addWidget(w.Pan_OpzMenuSX);
    row->addWidget(Body, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(row, 1);
    // The pages come in the side menu's order; "General" may already be there.
    w.scGPPageViewerPage_Security = BodyPage("scGPPageViewerPage_Security", Body);
    w.scGPPageViewerPage_Connection = BodyPage("scGPPageViewerPage_Connection", Body);
    w.scGPPageViewerPage_FileFolder = BodyPage("scGPPageViewerPage_FileFolder", Body);
    w.scGPPageViewerPage_Printers = BodyPage("scGPPageViewerPage_Printers", Body);
    w.scGPPageViewerPage_Account = BodyPage("scGPPageViewerPage_Account", Body);
    w.scGPPageViewerPage_Settings = Body->findChild<QWidget*>(QStringLiteral("scGPPageViewerPage_Settings"), Qt::FindDirectChildrenOnly);
    if (!w.scGPPageViewerPage_Settings)
        w.scGPPageViewerPage_Settings = BodyPage("scGPPageViewerPage_Settings", Body);
    else {
        Body->removeWidget(w.scGPPageViewerPage_Settings);
        Body->addWidget(w.scGPPageViewerPage_Settings);
        if (!w.scGPPageViewerPage_Settings->layout())
            new QVBoxLayout(w.scGPPageViewerPage_Settings);
    }
    w.scGPPageViewerPage_About = BodyPage("scGPPageViewerPage_About", Body);
    BuildSecurity(w, w.scGPPageViewerPage_Security);
    BuildConnection(w, w.scGPPageViewerPage_Connection);
    BuildFileFolder(w, w.scGPPageViewerPage_FileFolder);
    BuildAccount(w, w.scGPPageViewerPage_Account);
    BuildGeneral(w, w.scGPPageViewerPage_Settings);
    BuildBottomBar(w, Page);
    right->addWidget(w.scGPPanel_RightButtonContainer);
    Page->setLayout(right);
    // The window's width is its own (a partner's build opens at half of it): the settings'
    // controls give no minimum to the window.
    Page->setSizePolicy(QSizePolicy::Ignored, Page->sizePolicy().verticalPolicy());
    Body->setCurrentWidget(w.scGPPageViewerPage_Settings);
    return w;
}

QAbstractButton* SettingsWidgets::button(const QString& Name) const { return root->findChild<QAbstractButton*>(Name); }

QLineEdit* SettingsWidgets::edit(const QString& Name) const { return root->findChild<QLineEdit*>(Name); }

QList<QToolButton*> SettingsWidgets::sideButtons() const {
    return {scGPCharGlyphButton_Security, scGPCharGlyphButton_Connection, scGPCharGlyphButton_FileFolder,
            scGPCharGlyphButton_Printers, scGPCharGlyphButton_Account, scGPCharGlyphButton_Settings, scGPCharGlyphButton_about};
}

QList<QWidget*> SettingsWidgets::bodyPages() const {
    return {scGPPageViewerPage_Security, scGPPageViewerPage_Connection, scGPPageViewerPage_FileFolder,
            scGPPageViewerPage_Printers, scGPPageViewerPage_Account, scGPPageViewerPage_Settings, scGPPageViewerPage_About};
}
