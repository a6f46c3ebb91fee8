#include "ui/primary_form_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <class Widget, class... Arguments>
Widget* Named(const char* name, QWidget* parent, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)..., parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* OptionButton(const char* name, const QString& text, QWidget* panel) {
    auto* button = Named<QToolButton>(name, panel);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setFixedWidth(PrimaryFormWidgets::kOptionButtonWidth);
    panel->layout()->addWidget(button);
    return button;
}

QWidget* Page(const char* name, QStackedWidget* viewer) {
    auto* page = Named<QWidget>(name, viewer);
    viewer->addWidget(page);
    return page;
}

void BuildTopBar(PrimaryFormWidgets& w, QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    w.scGPPanel_LogoSxTopContainer = Named<QWidget>("scGPPanel_LogoSxTopContainer", bar);
    w.Image_Logo = Named<QLabel>("Image_Logo", w.scGPPanel_LogoSxTopContainer);
    w.scGPLabelLab_AppTitle = Named<QLabel>("scGPLabelLab_AppTitle", bar);
    w.scGPPanelContainerThreadBar = Named<QWidget>("scGPPanelContainerThreadBar", bar);
    w.scGPLabel_UserName = Named<QLabel>("scGPLabel_UserName", bar);
    w.scGPButton_Account = Named<QToolButton>("scGPButton_Account", bar);
    w.scGPButton_DoUpdate = Named<QPushButton>("scGPButton_DoUpdate", bar, QStringLiteral("New version"));
    w.scGPButton_Elevate = Named<QPushButton>("scGPButton_Elevate", bar, QStringLiteral("Run as an administrator"));
    w.scGPCharGlyphButton_MakeInvite = Named<QToolButton>("scGPCharGlyphButton_MakeInvite", bar);
    w.scGPCharGlyphButton_BadgeInvite = Named<QToolButton>("scGPCharGlyphButton_BadgeInvite", bar);
    w.MinButton = Named<QToolButton>("MinButton", bar);
    w.MaxButton = Named<QToolButton>("MaxButton", bar);
    w.CloseButton = Named<QToolButton>("CloseButton", bar);
    // The update button shows only once a newer version is known.
    w.scGPButton_DoUpdate->hide();
    for (QWidget* widget : {static_cast<QWidget*>(w.scGPPanel_LogoSxTopContainer), static_cast<QWidget*>(w.scGPLabelLab_AppTitle),
                            w.scGPPanelContainerThreadBar})
        row->addWidget(widget);
    row->addStretch();
    for (QWidget* widget : {static_cast<QWidget*>(w.scGPLabel_UserName), static_cast<QWidget*>(w.scGPButton_Account),
                            static_cast<QWidget*>(w.scGPButton_DoUpdate), static_cast<QWidget*>(w.scGPButton_Elevate),
                            static_cast<QWidget*>(w.scGPCharGlyphButton_MakeInvite),
                            static_cast<QWidget*>(w.scGPCharGlyphButton_BadgeInvite), static_cast<QWidget*>(w.MinButton),
                            static_cast<QWidget*>(w.MaxButton), static_cast<QWidget*>(w.CloseButton)})
        row->addWidget(widget);
}

void BuildOptionButtons(PrimaryFormWidgets& w, QWidget* parent) {
    w.scGPPanel_Options = Named<QWidget>("scGPPanel_Options", parent);
    auto* column = new QVBoxLayout(w.scGPPanel_Options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* panel = w.scGPPanel_Options;
    w.scGPCharGlyphButton_ControlloRemoto = OptionButton("scGPCharGlyphButton_ControlloRemoto", QStringLiteral("Remote control"), panel);
    w.scGPCharGlyphButton_AddressBook = OptionButton("scGPCharGlyphButton_AddressBook", QStringLiteral("Address book"), panel);
    w.scGPCharGlyphButton_OutBoundHistory = OptionButton("scGPCharGlyphButton_OutBoundHistory", QStringLiteral("History"), panel);
    w.scGPCharGlyphButton_AdminArea = OptionButton("scGPCharGlyphButton_AdminArea", QStringLiteral("Admin area"), panel);
    w.scGPCharGlyphButton_Anonymous = OptionButton("scGPCharGlyphButton_Anonymous", QStringLiteral("Account"), panel);
    w.scGPCharGlyphButton_Options = OptionButton("scGPCharGlyphButton_Options", QStringLiteral("Options"), panel);
    column->addStretch();
    w.scGPPanel_Options->setFixedWidth(int(w.optionButtons().size()) * PrimaryFormWidgets::kOptionButtonWidth);
}

void BuildHomePage(PrimaryFormWidgets& w) {
    QWidget* home = w.Page_Home;
    auto* row = new QHBoxLayout(home);
    w.scGPLabel_InstestControlRemoteComputer =
        Named<QLabel>("scGPLabel_InstestControlRemoteComputer", home, QStringLiteral("Control remote computer"));
    w.ed_IDTargetHost = Named<QLineEdit>("ed_IDTargetHost", home);
    w.scGPCharGlyphButton_Computer = Named<QToolButton>("scGPCharGlyphButton_Computer", home);
    w.scGPPasswordEdit_HomeConnect = Named<QLineEdit>("scGPPasswordEdit_HomeConnect", home);
    w.scGPPasswordEdit_HomeConnect->setEchoMode(QLineEdit::Password);
    w.scGPCharGlyphButton_LockHomePassword = Named<QToolButton>("scGPCharGlyphButton_LockHomePassword", home);
    w.BT_connetti = Named<QPushButton>("BT_connetti", home, QStringLiteral("Connect"));
    for (QWidget* widget :
         {static_cast<QWidget*>(w.scGPLabel_InstestControlRemoteComputer), static_cast<QWidget*>(w.ed_IDTargetHost),
          static_cast<QWidget*>(w.scGPCharGlyphButton_Computer), static_cast<QWidget*>(w.scGPPasswordEdit_HomeConnect),
          static_cast<QWidget*>(w.scGPCharGlyphButton_LockHomePassword), static_cast<QWidget*>(w.BT_connetti)})
        row->addWidget(widget);
    w.scGPLabel_WrongIdFormat = Named<QLabel>("scGPLabel_WrongIdFormat", home);
    w.scGPLabel_WrongIdFormat->hide();
    row->addWidget(w.scGPLabel_WrongIdFormat);
}

void BuildSettingsPage(PrimaryFormWidgets& w) {
    auto* column = new QVBoxLayout(w.Page_Opzioni);
    w.scGPPageViewer_BodyOpzioni = Named<QStackedWidget>("scGPPageViewer_BodyOpzioni", w.Page_Opzioni);
    w.scGPPageViewerPage_Settings = Page("scGPPageViewerPage_Settings", w.scGPPageViewer_BodyOpzioni);
    column->addWidget(w.scGPPageViewer_BodyOpzioni);
}

}  // namespace

PrimaryFormWidgets PrimaryFormWidgets::build(QMainWindow& Window) {
    PrimaryFormWidgets w;
    auto* central = new QWidget(&Window);
    central->setObjectName(QStringLiteral("scGPPanel_Body"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    auto* topBar = Named<QWidget>("scGPPanel_TopBar", central);
    BuildTopBar(w, topBar);
    column->addWidget(topBar);

    auto* body = new QHBoxLayout;
    BuildOptionButtons(w, central);
    body->addWidget(w.scGPPanel_Options);
    w.PGV_Main = Named<QStackedWidget>("PGV_Main", central);
    w.Page_Home = Page("Page_Home", w.PGV_Main);
    w.Page_Rubrica = Page("Page_Rubrica", w.PGV_Main);
    w.Page_Cronologia = Page("Page_Cronologia", w.PGV_Main);
    w.Page_Opzioni = Page("Page_Opzioni", w.PGV_Main);
    BuildHomePage(w);
    BuildSettingsPage(w);
    body->addWidget(w.PGV_Main, 1);
    column->addLayout(body, 1);
    Window.setCentralWidget(central);

    w.StatusBar = Named<QStatusBar>("StatusBar", &Window);
    Window.setStatusBar(w.StatusBar);
    return w;
}

QList<QToolButton*> PrimaryFormWidgets::optionButtons() const {
    return {scGPCharGlyphButton_ControlloRemoto, scGPCharGlyphButton_AddressBook, scGPCharGlyphButton_OutBoundHistory,
            scGPCharGlyphButton_AdminArea, scGPCharGlyphButton_Anonymous, scGPCharGlyphButton_Options};
}
