#include "ui/home/home_page_widgets.h"

#include "ui/accounts/login_box.h"
#include "ui/home/named_widget.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/program_icons.h"
#include "ui/kit/toggle_switch.h"
#include "ui/primary_form_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Glyphs of the buttons beside the boxes.
constexpr char16_t kCopyGlyph = u'\u2398';
constexpr char16_t kRefreshGlyph = u'\u21BB';
constexpr char16_t kComputerGlyph = u'\u2395';
constexpr char16_t kLockGlyph = u'\u26BF';

QWidget* Page(const char* Name, QStackedWidget* Viewer) {
    auto* page = MakeNamed<QWidget>(Name, Viewer);
    new QVBoxLayout(page);
    Viewer->addWidget(page);
    return page;
}

QVBoxLayout* Column(QWidget* Page) { return static_cast<QVBoxLayout*>(Page->layout()); }

QToolButton* GlyphButtonNamed(const char* Name, char16_t Glyph, const QString& Hint, QWidget* Parent) {
    auto* button = new GlyphButton(QChar(Glyph), Parent);
    button->setObjectName(QLatin1String(Name));
    button->setToolTip(Hint);
    return button;
}

QLineEdit* ReadOnlyBox(const char* Name, QWidget* Parent) {
    auto* box = MakeNamed<QLineEdit>(Name, Parent);
    box->setReadOnly(true);
    return box;
}

void AddRow(QVBoxLayout* Column, std::initializer_list<QWidget*> Widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* widget : Widgets)
        row->addWidget(widget);
    Column->addLayout(row);
}

// A list of recent connections and, hidden below it, the panel a partner's frame may take.
void AddListAndBrandingPanel(QVBoxLayout* Column, QScrollArea*& List, const char* ListName, QWidget*& Panel, const char* PanelName) {
    QWidget* page = Column->parentWidget();
    List = MakeNamed<QScrollArea>(ListName, page);
    List->setWidgetResizable(true);
    List->setFrameShape(QFrame::NoFrame);  // an empty list is empty room, not a box
    Column->addWidget(List, 1);
    Panel = MakeNamed<QWidget>(PanelName, page);
    new QVBoxLayout(Panel);
    Panel->hide();
    Column->addWidget(Panel);
}

void BuildIdentityPage(HomePageWidgets& w) {
    QWidget* page = w.scGPPageViewerPage_Anonymous;
    QVBoxLayout* column = Column(page);
    w.scGPPanel_Informative = MakeNamed<QWidget>("scGPPanel_Informative", page);
    column->addWidget(w.scGPPanel_Informative);
    column->addWidget(MakeNamed<QLabel>("scGPLabel_YourID", page, QStringLiteral("Your ID")));
    w.Lab_IDRemote = ReadOnlyBox("Lab_IDRemote", page);
    w.scGPCharGlyphButton_CopyID = GlyphButtonNamed("scGPCharGlyphButton_CopyID", kCopyGlyph, QStringLiteral("Copy ID to clipboard"), page);
    AddRow(column, {w.Lab_IDRemote, w.scGPCharGlyphButton_CopyID});
    column->addWidget(MakeNamed<QLabel>("scGPLabel_YourPassword", page, QStringLiteral("Password")));
    w.Lab_PasswordRemote = ReadOnlyBox("Lab_PasswordRemote", page);
    w.scGPCharGlyphButton_RefreshPswd =
        GlyphButtonNamed("scGPCharGlyphButton_RefreshPswd", kRefreshGlyph, QStringLiteral("Generate new password"), page);
    AddRow(column, {w.Lab_PasswordRemote, w.scGPCharGlyphButton_RefreshPswd});
    auto* service = MakeNamed<ToggleSwitch>("scGPToggleSwitch_StartService", page);
    // One caption for both states, so that the form's translation finds the switch's text.
    service->SetCaptionOn(QStringLiteral("Automatic start (unattended access)"));
    service->SetCaptionOff(service->CaptionOn());
    w.scGPToggleSwitch_StartService = service;
    column->addWidget(service);
    AddListAndBrandingPanel(column, w.scScrollBox_LastInboundConnList, "scScrollBox_LastInboundConnList", w.scGPPanel_RebrInfoLeft,
                            "scGPPanel_RebrInfoLeft");
}

// The connect controls the window made move here, with their prompts and glyphs.
void BuildConnectPage(HomePageWidgets& w, PrimaryFormWidgets& Main) {
    QWidget* page = w.scGPPageViewerPage_ConnectTo;
    QVBoxLayout* column = Column(page);
    for (QWidget* control : {static_cast<QWidget*>(Main.scGPLabel_InstestControlRemoteComputer), static_cast<QWidget*>(Main.ed_IDTargetHost),
                             static_cast<QWidget*>(Main.scGPCharGlyphButton_Computer),
                             static_cast<QWidget*>(Main.scGPPasswordEdit_HomeConnect),
                             static_cast<QWidget*>(Main.scGPCharGlyphButton_LockHomePassword), static_cast<QWidget*>(Main.BT_connetti),
                             static_cast<QWidget*>(Main.scGPLabel_WrongIdFormat)})
        control->setParent(page);
    Main.ed_IDTargetHost->setPlaceholderText(QStringLiteral("Destination ID"));
    Main.scGPPasswordEdit_HomeConnect->setPlaceholderText(QStringLiteral("Password"));
    Main.scGPCharGlyphButton_Computer->setIcon(GlyphButton::GlyphIcon(QChar(kComputerGlyph), QColor(0xF4, 0x43, 0x0C)));
    Main.scGPCharGlyphButton_LockHomePassword->setIcon(GlyphButton::GlyphIcon(QChar(kLockGlyph), QColor(0xF4, 0x43, 0x0C)));
    Main.BT_connetti->setText(QStringLiteral("CONNECT"));
    column->addWidget(Main.scGPLabel_InstestControlRemoteComputer);
    // The glyph buttons go inside their boxes at the first show.
    column->addWidget(Main.ed_IDTargetHost);
    column->addWidget(Main.scGPPasswordEdit_HomeConnect);
    column->addWidget(Main.scGPLabel_WrongIdFormat);
    column->addWidget(Main.BT_connetti);
    AddListAndBrandingPanel(column, w.scScrollBox_LastConnList, "scScrollBox_LastConnList", w.scGPPanel_RebrInfo, "scGPPanel_RebrInfo");
}

void BuildProductsPage(HomePageWidgets& w) {
    QWidget* page = w.scGPPageViewerPage_ZandrexProducts;
    w.scGPPanel_ZandrexProductBackground = MakeNamed<QWidget>("scGPPanel_ZandrexProductBackground", page);
    auto* column = new QVBoxLayout(w.scGPPanel_ZandrexProductBackground);
    w.scGPButton_OtherProduct1 = MakeNamed<QPushButton>("scGPButton_OtherProduct1", w.scGPPanel_ZandrexProductBackground);
    w.scGPButton_OtherProduct2 = MakeNamed<QPushButton>("scGPButton_OtherProduct2", w.scGPPanel_ZandrexProductBackground);
    w.scGPButton_OtherProduct3 = MakeNamed<QPushButton>("scGPButton_OtherProduct3", w.scGPPanel_ZandrexProductBackground);
    // The three buttons open the same products site; a build names one of them, the others stay
    // hidden until a build has products of its own to show there.
    w.scGPButton_OtherProduct1->setText(QStringLiteral("Zandrex products"));
    w.scGPButton_OtherProduct1->setIcon(ProgramIcon(QStringLiteral("zandrex-remote")));
    w.scGPButton_OtherProduct2->hide();
    w.scGPButton_OtherProduct3->hide();
    column->addWidget(MakeNamed<QLabel>("scGPLabel_OtherProducts", w.scGPPanel_ZandrexProductBackground,
                                        QStringLiteral("Try other Zandrex products")));
    for (QPushButton* button : {w.scGPButton_OtherProduct1, w.scGPButton_OtherProduct2, w.scGPButton_OtherProduct3})
        column->addWidget(button);
    column->addStretch();
    Column(page)->addWidget(w.scGPPanel_ZandrexProductBackground);
}

}  // namespace

HomePageWidgets HomePageWidgets::build(PrimaryFormWidgets& Main) {
    HomePageWidgets w;
    QWidget* home = Main.Page_Home;
    // The window's first layout held the connect controls in a row; they move into the panel.
    delete home->layout();
    auto* row = new QHBoxLayout(home);
    w.scGPPageViewer_Anonymous_Login = MakeNamed<QStackedWidget>("scGPPageViewer_Anonymous_Login", home);
    w.scGPPageViewerPage_Anonymous = Page("scGPPageViewerPage_Anonymous", w.scGPPageViewer_Anonymous_Login);
    w.scGPPageViewerPage_Login = Page("scGPPageViewerPage_Login", w.scGPPageViewer_Anonymous_Login);
    w.scGPPanel_ContainerLogoRemote = MakeNamed<QWidget>("scGPPanel_ContainerLogoRemote", w.scGPPageViewerPage_Login);
    new QVBoxLayout(w.scGPPanel_ContainerLogoRemote);
    Column(w.scGPPageViewerPage_Login)->addWidget(w.scGPPanel_ContainerLogoRemote);
    w.scGPPanel_LoginBox = new TLoginBox(w.scGPPageViewerPage_Login);
    Column(w.scGPPageViewerPage_Login)->addWidget(w.scGPPanel_LoginBox, 1);
    BuildIdentityPage(w);

    w.scGPPageViewer_ConnectTo_ZandrexProducts = MakeNamed<QStackedWidget>("scGPPageViewer_ConnectTo_ZandrexProducts", home);
    w.scGPPageViewerPage_ConnectTo = Page("scGPPageViewerPage_ConnectTo", w.scGPPageViewer_ConnectTo_ZandrexProducts);
    w.scGPPageViewerPage_ZandrexProducts = Page("scGPPageViewerPage_ZandrexProducts", w.scGPPageViewer_ConnectTo_ZandrexProducts);
    w.scGPPageViewerPage_RebrandingInfo = Page("scGPPageViewerPage_RebrandingInfo", w.scGPPageViewer_ConnectTo_ZandrexProducts);
    BuildConnectPage(w, Main);
    BuildProductsPage(w);
    w.scGPPageViewer_Anonymous_Login->setCurrentWidget(w.scGPPageViewerPage_Anonymous);
    w.scGPPageViewer_ConnectTo_ZandrexProducts->setCurrentWidget(w.scGPPageViewerPage_ConnectTo);
    row->addWidget(w.scGPPageViewer_Anonymous_Login, 1);
    row->addWidget(w.scGPPageViewer_ConnectTo_ZandrexProducts, 1);
    return w;
}
