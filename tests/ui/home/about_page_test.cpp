// The About page as the side button "Info" opens it: the bottom bar hidden, the update buttons'
// panel closed, the version line translated, the update status refreshed through its hook, the
// buttons sized to their captions; and its links, with the products link of the home page,
// reaching the desktop's opener (a recording one here) with their queries.

#include "companions/open_outside.h"
#include "foundation/global_vars.h"
#include "tests/ui/test_language.h"
#include "ui/home/about_page.h"
#include "ui/home/home_page.h"
#include "ui/home/maker_links.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QString kLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "Current Version=Versione attuale\r\n");

class About : public TestLanguageTest {
protected:
    About() : TestLanguageTest(kLanguage) {}
    void SetUp() override {
        TestLanguageTest::SetUp();
        GV_ProgramVersion = CT_ProgramVersionInfo{.Major = 4, .Minor = 8, .Release = 1, .Build = 12};
        SetUrlOpener([this](const QString& url) {
            Opened << url;
            return true;
        });
        SetMakerSites({.site = QStringLiteral("https://site.test"), .productSite = QStringLiteral("https://products.test"),
                       .productLogo = QStringLiteral("LogoInAbout")});
    }
    void TearDown() override {
        SetUrlOpener({});
        SetMakerSites({});
        GV_ProgramVersion = CT_ProgramVersionInfo{};
        GV_LanguageCode = QStringLiteral("en_US");
        TestLanguageTest::TearDown();
    }

    QStringList Opened;
};

TEST_F(About, InfoShowsTheTranslatedVersionLineHidesTheBottomBarAndRefreshesTheUpdateStatus) {
    TPrimaryForm window;
    const SettingsWidgets& settings = window.settings().widgets();
    AboutPage& about = window.home().about();
    int refreshed = 0;
    about.setUpdateStatusRefresh([&] { ++refreshed; });
    settings.scGPCharGlyphButton_about->click();

    const AboutPageWidgets& w = about.widgets();
    EXPECT_EQ(settings.scGPPageViewer_BodyOpzioni->currentWidget(), settings.scGPPageViewerPage_About);
    EXPECT_TRUE(settings.scGPPanel_RightButtonContainer->isHidden());
    EXPECT_EQ(w.scGPLabel_VersionInfo->text(), QStringLiteral("Versione attuale 4.8.1.12 (x64)"));
    EXPECT_EQ(w.scGPPanel_ButtonUpdate->width(), 0);
    EXPECT_EQ(refreshed, 1);
    for (QPushButton* button : {w.scGPButton_reboot, w.scGPButton_ExportLogs}) {
        const int caption = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_EQ(button->width(), (caption + 70) * button->logicalDpiX() / 96) << button->objectName().toStdString();
    }
}

TEST_F(About, EachLinkReachesTheOpenerWithItsQuery) {
    TPrimaryForm window;
    const AboutPageWidgets& w = window.home().about().widgets();
    GV_sCurrentLanguageName = QStringLiteral("Italian");
    w.scGPCharGlyphButton_ReceiveSupport->click();
    GV_sCurrentLanguageName = QStringLiteral("Test");
    w.scGPCharGlyphButton_ReceiveSupport->click();
    w.scGPCharGlyphButton_PrivacyPolicy->click();
    w.scGPCharGlyphButton_EULA->click();
    GV_LanguageCode = QStringLiteral("it_IT");
    window.home().widgets().scGPButton_OtherProduct2->click();
    EXPECT_EQ(Opened, (QStringList{
                          "https://site.test/contact.aspx?lang=it",
                          "https://site.test/contact.aspx?lang=en",
                          "https://site.test/privacy-gdpr.aspx?lang=en",
                          "https://site.test/eula.aspx?lang=en",
                          "https://products.test/?prov=MainForm&pos=LogoInAbout&lang=it_IT",
                      }));
}

}  // namespace
