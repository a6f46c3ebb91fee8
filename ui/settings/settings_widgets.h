#pragma once
// The settings page's widgets under the names the rest of the program uses: the side menu, the
// seven body pages with every control of the stored settings, the bottom bar with "Save all" and
// "Cancel". Each control carries its name as object name, so that form translation finds its
// English caption in the language file and the load and handlers find it by name.
//
// Threads: main thread only.

#include <QList>
#include <QString>

class PasswordEdit;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class ToggleSwitch;

// One password pair: the box, its retype box (the same name + "_Check") and the hidden label
// "Passwords do not match".
struct PasswordPair {
    PasswordEdit* box = nullptr;
    PasswordEdit* check = nullptr;
    QLabel* mismatch = nullptr;
};

// A protection switch and the panel whose other controls it enables.
struct SwitchPanel {
    ToggleSwitch* toggle = nullptr;
    QWidget* panel = nullptr;
};

struct SettingsWidgets {
    QWidget* Pan_OpzMenuSX = nullptr;
    QToolButton* scGPCharGlyphButton_Security = nullptr;
    QToolButton* scGPCharGlyphButton_Connection = nullptr;
    QToolButton* scGPCharGlyphButton_FileFolder = nullptr;
    QToolButton* scGPCharGlyphButton_Printers = nullptr;
    QToolButton* scGPCharGlyphButton_Account = nullptr;
    QToolButton* scGPCharGlyphButton_Settings = nullptr;
    QToolButton* scGPCharGlyphButton_about = nullptr;
    QToolButton* scGPCharGlyphButton_LockOptions = nullptr;
    QToolButton* scGPCharGlyphButton_LockAddressBook = nullptr;

    QStackedWidget* scGPPageViewer_BodyOpzioni = nullptr;
    QWidget* scGPPageViewerPage_Security = nullptr;
    QWidget* scGPPageViewerPage_Connection = nullptr;
    QWidget* scGPPageViewerPage_FileFolder = nullptr;
    QWidget* scGPPageViewerPage_Printers = nullptr;
    QWidget* scGPPageViewerPage_Account = nullptr;
    QWidget* scGPPageViewerPage_Settings = nullptr;
    QWidget* scGPPageViewerPage_About = nullptr;

    QWidget* scGPPanel_RightButtonContainer = nullptr;
    QPushButton* scGPButton_SaveAllSettings = nullptr;
    QPushButton* scGPButton_CancelAllSettings = nullptr;

    PasswordPair unattended, configuration, addressBook, proxy, impersonation;
    SwitchPanel unattendedPanel, configurationPanel, addressBookPanel, proxyPanel, impersonationPanel, masterAccountPanel;

    QListWidget* scListBox_RestrictedIDIP = nullptr;
    QToolButton* scGPGlyphButton_addIPID = nullptr;
    QToolButton* scGPGlyphButton_RemovePID = nullptr;
    QLineEdit* scGPEdit_RestrictIDIP = nullptr;
    QLabel* scGPLabel_NotValidIDIP = nullptr;
    QComboBox* scGPComboBox_ConnectionServer = nullptr;
    QComboBox* scGPComboBox_SpeedSetTuning = nullptr;
    QComboBox* scGPComboBox_VideoCodec = nullptr;
    QComboBox* scComboBox_MasterAccounts = nullptr;
    // Beside the accounts combo: what the service answered to the announced account.
    QToolButton* scGPCharGlyphButton_AccountCheck = nullptr;
    // "Accounts": the saved accounts' dialog. Beside the account section, not in it, so that it
    // stays usable while the section is greyed for want of an account.
    QPushButton* scGPButton_ManageAccount = nullptr;
    QComboBox* scGPComboBox_Language = nullptr;

    // Builds the side menu, the body pages and the bottom bar into Page (Page_Opzioni), using
    // Body (scGPPageViewer_BodyOpzioni, already a child of Page) for the pages.
    static SettingsWidgets build(QWidget* Page, QStackedWidget* Body);

    // The controls found by name below the settings page; null when there is none of that kind.
    QAbstractButton* button(const QString& Name) const;
    QLineEdit* edit(const QString& Name) const;
    QList<PasswordPair> pairs() const { return {unattended, configuration, addressBook, proxy, impersonation}; }
    QList<SwitchPanel> switchPanels() const {
        return {unattendedPanel, configurationPanel, addressBookPanel, proxyPanel, impersonationPanel, masterAccountPanel};
    }
    // The side buttons in their order; each selects the body page of the same index.
    QList<QToolButton*> sideButtons() const;
    QList<QWidget*> bodyPages() const;

    QWidget* root = nullptr;
};
