// A partner build's information on the home page: one frame however often the window is prepared
// for showing, on the left with "ro" and on the right without, the normal home page when the
// company is missing; and the narrow home page of an "ro" build, halved once by the home button
// and doubled back by the settings.

#include "foundation/global_vars.h"
#include "foundation/rebranding_values.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"
#include "ui/home/about_page.h"
#include "ui/home/home_page.h"
#include "ui/home/rebranding_info_frame.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString kCompany = QStringLiteral("Acme Support|www.acme.example|help@acme.example|+39 02 1234");

class Rebranded : public ::testing::Test {
protected:
    void Brand(const RebrandingValues& values) {
        FResource = std::make_unique<RcDataResourceFixture>(QStringLiteral("REBR"), RebrandingResource(values));
        ASSERT_TRUE(FResource->ok());
        GF_LoadRebrandingIni();
        GV_bIsRebranded = GF_IsRebrandedBuild();
    }
    void TearDown() override {
        GV_RebrandingIni = nullptr;
        GV_bIsRebranded = false;
        GV_MainFormWidth = 0;
    }

    static QList<TFrameRebrandingInfo*> Frames(QWidget* panel) {
        return panel->findChildren<TFrameRebrandingInfo*>(Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<RcDataResourceFixture> FResource;
};

TEST_F(Rebranded, TwoShowsLeaveOneFrameOnTheRightFilledFromTheCompanyInformation) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), kCompany}});
    TPrimaryForm window;
    window.SetFormInormationforShow();
    window.SetFormInormationforShow();
    const HomePageWidgets& home = window.home().widgets();
    EXPECT_TRUE(Frames(home.scGPPanel_RebrInfoLeft).isEmpty());
    const QList<TFrameRebrandingInfo*> frames = Frames(home.scGPPanel_RebrInfo);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0]->size(), QSize(426, 160));
    EXPECT_EQ(frames[0]->Image_LogoFrame->size(), QSize(70, 64));
    EXPECT_EQ(frames[0]->scGPLabel_Factory->text(), QStringLiteral("Acme Support"));
    EXPECT_EQ(frames[0]->scGPLabel_Website->text(), QStringLiteral("www.acme.example"));
    EXPECT_EQ(frames[0]->scGPLabel_Mail->text(), QStringLiteral("help@acme.example"));
    EXPECT_EQ(frames[0]->scGPLabel_Phone->text(), QStringLiteral("+39 02 1234"));
    EXPECT_FALSE(home.scGPPanel_RebrInfo->isHidden());
    EXPECT_TRUE(home.scScrollBox_LastConnList->isHidden());
    EXPECT_EQ(window.widgets().scGPLabelLab_AppTitle->text(), QStringLiteral("Acme Desk"));
}

TEST_F(Rebranded, WithRoTheFrameSitsOnTheLeftInPlaceOfTheIncomingList) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), kCompany}, {QStringLiteral("ro"), QStringLiteral("x|1")}});
    TPrimaryForm window;
    window.SetFormInormationforShow();
    window.SetFormInormationforShow();
    const HomePageWidgets& home = window.home().widgets();
    EXPECT_EQ(Frames(home.scGPPanel_RebrInfoLeft).size(), 1);
    EXPECT_TRUE(Frames(home.scGPPanel_RebrInfo).isEmpty());
    EXPECT_FALSE(home.scGPPanel_RebrInfoLeft->isHidden());
    EXPECT_TRUE(home.scScrollBox_LastInboundConnList->isHidden());
}

TEST_F(Rebranded, WithACustomIconTheFrameReplacesTheLogosAndHidesTheSupportPanels) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), kCompany}, {QStringLiteral("ic"), QStringLiteral("x|1")}});
    TPrimaryForm window;
    window.SetFormInormationforShow();
    window.SetFormInormationforShow();
    const HomePageWidgets& home = window.home().widgets();
    const AboutPageWidgets& about = window.home().about().widgets();
    for (QWidget* logo : {about.scGPPanel_ContainerLogo, home.scGPPanel_ContainerLogoRemote}) {
        ASSERT_EQ(Frames(logo).size(), 1) << logo->objectName().toStdString();
        EXPECT_TRUE(logo->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty()) << logo->objectName().toStdString();
        EXPECT_EQ(logo->height(), 160) << logo->objectName().toStdString();
    }
    EXPECT_EQ(about.scGPPanel_IntestazioneRemote->height(), 160);
    EXPECT_EQ(Frames(home.scGPPanel_RebrInfo).size(), 1);
    EXPECT_TRUE(about.scGPPanel_RiceviAssistenza->isHidden());
    EXPECT_TRUE(about.scGPPanel_EULALinkContainer->isHidden());
    EXPECT_TRUE(home.scGPPanel_Informative->isHidden());
}

TEST_F(Rebranded, WithoutACompanyTheNormalHomePageAndLinksShow) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), QStringLiteral("|www.acme.example||")}});
    TPrimaryForm window;
    window.SetFormInormationforShow();
    const HomePageWidgets& home = window.home().widgets();
    const AboutPageWidgets& about = window.home().about().widgets();
    EXPECT_TRUE(Frames(home.scGPPanel_RebrInfo).isEmpty());
    EXPECT_TRUE(home.scGPPanel_RebrInfo->isHidden());
    EXPECT_FALSE(home.scScrollBox_LastConnList->isHidden());
    for (QWidget* link : {static_cast<QWidget*>(about.scGPCharGlyphButton_ReceiveSupport), static_cast<QWidget*>(about.scGPCharGlyphButton_EULA),
                          static_cast<QWidget*>(about.scGPCharGlyphButton_PrivacyPolicy), home.scGPPanel_ZandrexProductBackground})
        EXPECT_FALSE(link->isHidden()) << link->objectName().toStdString();
}

TEST_F(Rebranded, TheHomeButtonHalvesAnRoWindowOnceAndTheSettingsDoubleItBack) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), kCompany}, {QStringLiteral("ro"), QStringLiteral("x|1")}});
    TPrimaryForm window;
    window.show();
    GV_MainFormWidth = window.width();
    const int start = window.width();
    window.widgets().scGPCharGlyphButton_ControlloRemoto->click();
    EXPECT_EQ(window.width(), start / 2);
    window.widgets().scGPCharGlyphButton_ControlloRemoto->click();
    EXPECT_EQ(window.width(), start / 2);
    EXPECT_EQ(window.widgets().PGV_Main->currentWidget(), window.widgets().Page_Home);
    window.widgets().scGPCharGlyphButton_Options->click();
    EXPECT_EQ(window.widgets().PGV_Main->currentWidget(), window.widgets().Page_Opzioni);
    EXPECT_EQ(window.width(), start / 2 * 2);
}

TEST_F(Rebranded, WithoutRoTheHomeButtonKeepsTheWidth) {
    Brand({{QStringLiteral("an"), QStringLiteral("Acme Desk")}, {QStringLiteral("ci"), kCompany}});
    TPrimaryForm window;
    window.show();
    GV_MainFormWidth = window.width();
    const int start = window.width();
    window.widgets().scGPCharGlyphButton_ControlloRemoto->click();
    EXPECT_EQ(window.width(), start);
}

}  // namespace
