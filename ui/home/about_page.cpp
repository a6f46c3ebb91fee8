#include "ui/home/about_page.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/rebranding_values.h"
#include "ui/home/maker_links.h"
#include "ui/home/named_widget.h"
#include "ui/kit/circled_progress_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionMargin = 70;
constexpr double kDesignPixelsPerInch = 96.0;

QToolButton* LinkButton(const char* Name, const QString& Caption, QWidget* Parent) {
    auto* button = MakeNamed<QToolButton>(Name, Parent);
    button->setText(Caption);
    button->setAutoRaise(true);
    return button;
}

QWidget* Row(const char* Name, QWidget* Parent, QBoxLayout*& Layout) {
    auto* panel = MakeNamed<QWidget>(Name, Parent);
    Layout = new QHBoxLayout(panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

void BuildHeader(AboutPageWidgets& w, QWidget* page, QVBoxLayout* column) {
    QBoxLayout* row = nullptr;
    w.scGPPanel_IntestazioneRemote = Row("scGPPanel_IntestazioneRemote", page, row);
    w.scGPPanel_ContainerLogo = MakeNamed<QWidget>("scGPPanel_ContainerLogo", w.scGPPanel_IntestazioneRemote);
    auto* logo = new QHBoxLayout(w.scGPPanel_ContainerLogo);
    logo->setContentsMargins(0, 0, 0, 0);
    w.Image_LogoAbout = MakeNamed<QLabel>("Image_LogoAbout", w.scGPPanel_ContainerLogo);
    logo->addWidget(w.Image_LogoAbout);
    w.scGPLabel_AboutProgramName = MakeNamed<QLabel>("scGPLabel_AboutProgramName", w.scGPPanel_IntestazioneRemote, GF_GetProgramName());
    row->addWidget(w.scGPPanel_ContainerLogo);
    row->addWidget(w.scGPLabel_AboutProgramName, 1);
    column->addWidget(w.scGPPanel_IntestazioneRemote);
}

void BuildVersionPanel(AboutPageWidgets& w, QWidget* page, QVBoxLayout* column) {
    QBoxLayout* row = nullptr;
    QWidget* panel = Row("scGPPanel_Version", page, row);
    w.scGPCircledProgressBar_Update = MakeNamed<CircledProgressBar>("scGPCircledProgressBar_Update", panel);
    auto* texts = new QVBoxLayout;
    w.scGPLabel_MessageUpdate = MakeNamed<QLabel>("scGPLabel_MessageUpdate", panel, QStringLiteral("Checking for updates"));
    w.scGPLabel_VersionInfo = MakeNamed<QLabel>("scGPLabel_VersionInfo", panel);
    texts->addWidget(w.scGPLabel_MessageUpdate);
    texts->addWidget(w.scGPLabel_VersionInfo);
    w.scGPPanel_ButtonUpdate = MakeNamed<QWidget>("scGPPanel_ButtonUpdate", panel);
    auto* buttons = new QHBoxLayout(w.scGPPanel_ButtonUpdate);
    w.scGPButton_Update = MakeNamed<QPushButton>("scGPButton_Update", w.scGPPanel_ButtonUpdate, QStringLiteral("Update"));
    buttons->addWidget(w.scGPButton_Update);
    row->addWidget(w.scGPCircledProgressBar_Update);
    row->addLayout(texts, 1);
    row->addWidget(w.scGPPanel_ButtonUpdate);
    column->addWidget(panel);
}

void BuildSupportAndLinks(AboutPageWidgets& w, QWidget* page, QVBoxLayout* column) {
    QBoxLayout* row = nullptr;
    w.scGPPanel_RiceviAssistenza = Row("scGPPanel_RiceviAssistenza", page, row);
    w.scGPCharGlyphButton_ReceiveSupport =
        LinkButton("scGPCharGlyphButton_ReceiveSupport", QStringLiteral("Get support for Zandrex Remote"), w.scGPPanel_RiceviAssistenza);
    w.scGPButton_ExportLogs = MakeNamed<QPushButton>("scGPButton_ExportLogs", w.scGPPanel_RiceviAssistenza, QStringLiteral("Export Logs"));
    row->addWidget(w.scGPCharGlyphButton_ReceiveSupport);
    row->addStretch(1);
    row->addWidget(w.scGPButton_ExportLogs);
    column->addWidget(w.scGPPanel_RiceviAssistenza);

    w.scGPCharGlyphButton_PrivacyPolicy = LinkButton("scGPCharGlyphButton_PrivacyPolicy", QStringLiteral("Privacy policy"), page);
    column->addWidget(w.scGPCharGlyphButton_PrivacyPolicy);
    w.scGPPanel_EULALinkContainer = Row("scGPPanel_EULALinkContainer", page, row);
    w.scGPCharGlyphButton_EULA = LinkButton("scGPCharGlyphButton_EULA", QStringLiteral("EULA (license agreement)"), w.scGPPanel_EULALinkContainer);
    row->addWidget(w.scGPCharGlyphButton_EULA);
    row->addStretch(1);
    column->addWidget(w.scGPPanel_EULALinkContainer);

    w.scGPPanel_NoteRebranding = Row("scGPPanel_NoteRebranding", page, row);
    row->addWidget(MakeNamed<QLabel>("scGPLabel_NoteRebranding", w.scGPPanel_NoteRebranding,
                                     QStringLiteral("to update the rebranding version, you will need to rebuild the client")));
    w.scGPPanel_NoteRebranding->hide();
    column->addWidget(w.scGPPanel_NoteRebranding);
    w.scGPButton_reboot = MakeNamed<QPushButton>("scGPButton_reboot", page, QStringLiteral("Restart"));
    column->addWidget(w.scGPButton_reboot, 0, Qt::AlignLeft);
}

}  // namespace

AboutPage::AboutPage(QWidget* Page, QWidget* BottomBar, QObject* Parent) : QObject(Parent), FBottomBar(BottomBar) {
    auto* column = qobject_cast<QVBoxLayout*>(Page->layout());
    if (!column)
        column = new QVBoxLayout(Page);
    BuildHeader(W, Page, column);
    BuildVersionPanel(W, Page, column);
    BuildSupportAndLinks(W, Page, column);
    column->addStretch(1);
    ConnectLinks();
}

void AboutPage::ConnectLinks() {
    connect(W.scGPCharGlyphButton_ReceiveSupport, &QToolButton::clicked, this, [] { OpenMakerLink(MakerPageUrl(kSupportPath)); });
    connect(W.scGPCharGlyphButton_PrivacyPolicy, &QToolButton::clicked, this, [] { OpenMakerLink(MakerPageUrl(kPrivacyPath)); });
    connect(W.scGPCharGlyphButton_EULA, &QToolButton::clicked, this, [] { OpenMakerLink(MakerPageUrl(kEulaPath)); });
}

int AboutPage::ButtonWidthForCaption(const QAbstractButton& Button) {
    const int caption = QFontMetrics(Button.font()).horizontalAdvance(Button.text());
    return int((caption + kCaptionMargin) * Button.logicalDpiX() / kDesignPixelsPerInch);
}

QString AboutPage::VersionLine() {
    const CT_ProgramVersionInfo version = GV_ProgramVersion.get();
    return LF_TradStr(QStringLiteral("Current Version")) + QStringLiteral(" %1.%2.%3.%4 (x64)")
                                                             .arg(version.Major)
                                                             .arg(version.Minor)
                                                             .arg(version.Release)
                                                             .arg(version.Build);
}

void AboutPage::scGPCharGlyphButton_aboutClick() {
    if (FBottomBar)
        FBottomBar->hide();
    if (auto* viewer = W.scGPPanel_IntestazioneRemote->parentWidget())
        if (auto* pages = qobject_cast<QStackedWidget*>(viewer->parentWidget()))
            pages->setCurrentWidget(viewer);
    W.scGPPanel_ButtonUpdate->setFixedWidth(0);
    for (QPushButton* button : {W.scGPButton_reboot, W.scGPButton_ExportLogs})
        button->setFixedWidth(ButtonWidthForCaption(*button));
    W.scGPLabel_VersionInfo->setText(VersionLine());
    if (FRefreshUpdateStatus)
        FRefreshUpdateStatus();
}
