#pragma once
// The home page's panels: on the left the own identity (ID and password with their buttons, the
// service switch, the recent incoming connections) or the login page; on the right the connect
// panel (the window's identifier and password boxes, "CONNECT", the error label, the recent
// connections), the maker's other products, or the rebranding information. The connect controls
// the window already made are moved into the connect panel.
//
// Threads: main thread.

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QAbstractButton;
class QWidget;
class TLoginBox;
struct PrimaryFormWidgets;

struct HomePageWidgets {
    // Left: identity or login.
    QStackedWidget* scGPPageViewer_Anonymous_Login = nullptr;
    QWidget* scGPPageViewerPage_Anonymous = nullptr;
    QWidget* scGPPageViewerPage_Login = nullptr;
    QWidget* scGPPanel_ContainerLogoRemote = nullptr;  // the login page's logo
    TLoginBox* scGPPanel_LoginBox = nullptr;           // under the logo; the accounts part gives it its work
    QWidget* scGPPanel_Informative = nullptr;
    QLineEdit* Lab_IDRemote = nullptr;
    QToolButton* scGPCharGlyphButton_CopyID = nullptr;
    QLineEdit* Lab_PasswordRemote = nullptr;
    QToolButton* scGPCharGlyphButton_RefreshPswd = nullptr;
    QAbstractButton* scGPToggleSwitch_StartService = nullptr;
    QScrollArea* scScrollBox_LastInboundConnList = nullptr;
    QWidget* scGPPanel_RebrInfoLeft = nullptr;

    // Right: connect, products or rebranding information.
    QStackedWidget* scGPPageViewer_ConnectTo_ZandrexProducts = nullptr;
    QWidget* scGPPageViewerPage_ConnectTo = nullptr;
    QWidget* scGPPageViewerPage_ZandrexProducts = nullptr;
    QWidget* scGPPageViewerPage_RebrandingInfo = nullptr;
    QScrollArea* scScrollBox_LastConnList = nullptr;
    QWidget* scGPPanel_RebrInfo = nullptr;
    QWidget* scGPPanel_ZandrexProductBackground = nullptr;
    QPushButton* scGPButton_OtherProduct1 = nullptr;
    QPushButton* scGPButton_OtherProduct2 = nullptr;
    QPushButton* scGPButton_OtherProduct3 = nullptr;

    // Builds the panels into Main.Page_Home.
    static HomePageWidgets build(PrimaryFormWidgets& Main);
};
