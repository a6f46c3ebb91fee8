#include "ui/home/rebranding_panels.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "ui/home/about_page.h"
#include "ui/home/home_page_widgets.h"
#include "ui/home/rebranding_info_frame.h"
#include "ui/primary_form_widgets.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

void Log(const QString& Text, bool Always) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.populateRebrandedInfosInMainFormaControlPanel] - ") + Text, Always);
}

// The frame of an earlier run goes before the new one comes.
void RemoveFrames(QWidget* Container) {
    const QList<TFrameRebrandingInfo*> frames = Container->findChildren<TFrameRebrandingInfo*>(Qt::FindDirectChildrenOnly);
    for (TFrameRebrandingInfo* frame : frames)
        delete frame;
}

TFrameRebrandingInfo* PutFrame(QWidget* Container) {
    RemoveFrames(Container);
    auto* frame = new TFrameRebrandingInfo(Container);
    if (QLayout* layout = Container->layout())
        layout->addWidget(frame);
    frame->show();
    return frame;
}

// The logo's image controls go; the frame takes their place and gives the panel its height.
void ReplaceLogo(QWidget* Container) {
    const QList<QLabel*> images = Container->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* image : images) {
        delete image;
        Container->repaint();
    }
    const TFrameRebrandingInfo* frame = PutFrame(Container);
    Container->setFixedHeight(frame->height());
}

void ShowNormalHome(const HomePageWidgets& Home, const AboutPageWidgets& About) {
    Home.scScrollBox_LastConnList->show();
    Home.scGPPanel_RebrInfo->hide();
    for (QWidget* widget : {static_cast<QWidget*>(About.scGPCharGlyphButton_ReceiveSupport), static_cast<QWidget*>(About.scGPCharGlyphButton_EULA),
                            static_cast<QWidget*>(About.scGPCharGlyphButton_PrivacyPolicy), Home.scGPPanel_ZandrexProductBackground,
                            Home.scGPPanel_Informative})
        widget->show();
}

void ShowCustomIconFrames(const HomePageWidgets& Home, const AboutPageWidgets& About, const QString& Company) {
    Log(QStringLiteral("GF_GetRebrandingCustomIcon: True"), false);
    ReplaceLogo(About.scGPPanel_ContainerLogo);
    About.scGPPanel_IntestazioneRemote->setFixedHeight(About.scGPPanel_ContainerLogo->height());
    About.scGPPanel_RiceviAssistenza->hide();
    About.scGPPanel_EULALinkContainer->hide();
    Log(QStringLiteral("SEZIONE UPDATE DELLE OPZIONI: ") + Company, false);
    ReplaceLogo(Home.scGPPanel_ContainerLogoRemote);
    Home.scGPPanel_Informative->hide();
    Log(QStringLiteral("SEZIONE LOGIN DELL HOME PAGE: ") + Company, false);
}

}  // namespace

void populateRebrandedInfosInMainFormaControlPanel(PrimaryFormWidgets& Main, const HomePageWidgets& Home,
                                                   const AboutPageWidgets& About) {
    const QString company = GF_GetRebrandingCompanyName();
    if (GV_bIsRebranded)
        if (QLayout* bar = Main.scGPButton_Elevate->parentWidget()->layout())
            bar->setAlignment(Main.scGPButton_Elevate, Qt::AlignRight);
    if (company.isEmpty())
        return ShowNormalHome(Home, About);
    Log(QStringLiteral("sRebrComanyName: ") + company, false);
    Main.scGPLabelLab_AppTitle->setText(GF_GetProgramName());
    const bool receiveOnly = GF_GetRebrandingRO();
    if (receiveOnly) {
        Home.scGPPanel_RebrInfoLeft->show();
        Home.scScrollBox_LastInboundConnList->hide();
    } else {
        Home.scScrollBox_LastConnList->hide();
        Home.scGPPanel_RebrInfo->show();
    }
    if (GF_GetRebrandingCustomIcon())
        ShowCustomIconFrames(Home, About, company);
    PutFrame(receiveOnly ? Home.scGPPanel_RebrInfoLeft : Home.scGPPanel_RebrInfo);
}
