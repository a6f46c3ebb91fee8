#pragma once
// The main window's widgets under the names the rest of the program uses: the top bar, the
// option buttons, the page viewer with its four pages, the settings body and the status bar.
// The pages are empty shells; the parts that fill them find their parents here. Each widget
// carries its name as object name too, so that translations and tests find it.
//
// Threads: main thread only.

#include <QString>

class QLabel;
class QLineEdit;
class QMainWindow;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class QPushButton;
class QWidget;

struct PrimaryFormWidgets {
    // Width of one option button; the options panel is a whole number of them wide.
    static constexpr int kOptionButtonWidth = 56;

    // Top bar.
    QWidget* scGPPanel_LogoSxTopContainer = nullptr;
    QLabel* Image_Logo = nullptr;  // the caption-bar icon, inside the logo container
    QLabel* scGPLabelLab_AppTitle = nullptr;
    QWidget* scGPPanelContainerThreadBar = nullptr;  // the busy-bar strip
    QLabel* scGPLabel_UserName = nullptr;
    QToolButton* scGPButton_Account = nullptr;
    QPushButton* scGPButton_DoUpdate = nullptr;  // "New version"
    QPushButton* scGPButton_Elevate = nullptr;   // "Run as an administrator"
    QToolButton* scGPCharGlyphButton_MakeInvite = nullptr;
    QToolButton* scGPCharGlyphButton_BadgeInvite = nullptr;
    QToolButton* MinButton = nullptr;
    QToolButton* MaxButton = nullptr;
    QToolButton* CloseButton = nullptr;

    // The option buttons, one per page or area, inside scGPPanel_Options.
    QWidget* scGPPanel_Options = nullptr;
    QToolButton* scGPCharGlyphButton_ControlloRemoto = nullptr;
    QToolButton* scGPCharGlyphButton_AddressBook = nullptr;
    QToolButton* scGPCharGlyphButton_OutBoundHistory = nullptr;
    QToolButton* scGPCharGlyphButton_AdminArea = nullptr;
    QToolButton* scGPCharGlyphButton_Anonymous = nullptr;
    QToolButton* scGPCharGlyphButton_Options = nullptr;

    // The page viewer and its pages.
    QStackedWidget* PGV_Main = nullptr;
    QWidget* Page_Home = nullptr;
    QWidget* Page_Rubrica = nullptr;
    QWidget* Page_Cronologia = nullptr;
    QWidget* Page_Opzioni = nullptr;

    // Home page: the connect controls.
    QLabel* scGPLabel_InstestControlRemoteComputer = nullptr;
    QLineEdit* ed_IDTargetHost = nullptr;
    QToolButton* scGPCharGlyphButton_Computer = nullptr;
    QLineEdit* scGPPasswordEdit_HomeConnect = nullptr;
    QToolButton* scGPCharGlyphButton_LockHomePassword = nullptr;
    QPushButton* BT_connetti = nullptr;
    QLabel* scGPLabel_WrongIdFormat = nullptr;  // hidden while it has nothing to say

    // Settings page: its body viewer, whose first page is "General".
    QStackedWidget* scGPPageViewer_BodyOpzioni = nullptr;
    QWidget* scGPPageViewerPage_Settings = nullptr;

    QStatusBar* StatusBar = nullptr;

    // Builds every widget into Window (its central widget, its status bar).
    static PrimaryFormWidgets build(QMainWindow& Window);
    // The option buttons in their order in the panel.
    QList<QToolButton*> optionButtons() const;
};
