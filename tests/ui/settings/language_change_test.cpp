// The language list and its change: nine items with their rows, the current language selected
// ignoring case (English without one); a change stores LanguageFile at once, translates the
// window and the quality items from a fixture language, and tells only the companion programs
// that were started (the stand-ins record what they get).

#include "companions/chat_messages.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "foundation/ui_hooks.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/ui/program_databases.h"
#include "ui/kit/toggle_switch.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_lists.h"
#include "ui/settings/settings_pages.h"

#include <QComboBox>

namespace {

const QString kGerman = QStringLiteral(
    "[PrimaryForm]\n"
    "scGPToggleSwitch_PreventSleep=Nicht schlafen\n"
    "[MESSAGES_STRINGS]\n"
    "Best responsiveness (slow connections)=Schnellste Reaktion\n"
    "Higher video quality (sharper)=Schaerfer\n");

class LanguageChange : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        ASSERT_TRUE(German.ok()) << German.error().toStdString();
        ASSERT_EQ(Databases.Install(), QString());
        GV_sCurrentLanguageName = QString();
        Window = std::make_unique<TPrimaryForm>();
    }
    void TearDown() override {
        Window.reset();
        GV_LanguageIni = nullptr;
        GV_sCurrentLanguageName = QString();
        GV_PID_InboxViewer = 0;
        CompanionMessagesFixture::TearDown();
    }
    QComboBox* Combo() const { return Window->settings().widgets().scGPComboBox_Language; }
    void Select(const char* file) { Combo()->setCurrentIndex(Combo()->findData(QLatin1String(file))); }

    RcDataResourceFixture German{QStringLiteral("LangGerman"), EncodeIniText(kGerman, IniTextEncoding::Utf16Le)};
    ProgramDatabases Databases;
    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(LanguageChange, TheListHoldsTheNineLanguagesAndSelectsTheCurrentOne) {
    Window->settings().languageMenu().CreateLangMenu();
    QStringList captions;
    for (int i = 0; i < Combo()->count(); ++i)
        captions << Combo()->itemText(i);
    EXPECT_EQ(captions, (QStringList{"Italian", "English", "Spanish", "German", "French", "Brazilian Portuguese",
                                     "Chinese Simplified", "Turkish", "Dutch"}));
    EXPECT_EQ(Combo()->itemData(5, kLangFlagRole).toInt(), 4);
    EXPECT_EQ(Combo()->itemData(7, kLangFlagRole).toInt(), 13);
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("English"));

    GV_sCurrentLanguageName = QStringLiteral("portuguesebr");
    Window->settings().languageMenu().CreateLangMenu();
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("Brazilian Portuguese"));
    const TLangComboObj row = Window->settings().languageMenu().Selected();
    EXPECT_EQ(row.Domain, QStringLiteral(".com.br"));
    EXPECT_EQ(row.suffixWpmlWordpress, QStringLiteral("pt-br"));
    EXPECT_EQ(row.LanguageAdminArea, QStringLiteral("pt_PT"));
    // Building the list is no change of language.
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("LanguageFile")), QString());
    EXPECT_EQ(LanguageRow(QStringLiteral("Klingon")).Domain, QStringLiteral(".com"));
    EXPECT_EQ(GetLangFlagIndex(QStringLiteral("german")), -1);
}

TEST_F(LanguageChange, AChangeActsAtOnceAndTellsOnlyTheStartedCompanions) {
    Window->settings().languageMenu().CreateLangMenu();
    // The chat stand-in runs but the program did not start it; the file viewer it did.
    const CompanionProcess& chat = startCompanion(TCT_Chat);
    GV_PID_HostViewer = 1;
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);

    Select("German");
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("LanguageFile")), QStringLiteral("German"));
    EXPECT_EQ(GV_sCurrentLanguageName.get(), QStringLiteral("German"));
    EXPECT_EQ(GV_DomainBasedOnLanguageName.get(), QStringLiteral(".de"));
    EXPECT_EQ(GV_LanguageCode.get(), QStringLiteral("de"));
    EXPECT_EQ(GV_LanguageAdminArea.get(), QStringLiteral("de_DE"));
    EXPECT_EQ(Window->findChild<ToggleSwitch*>(QStringLiteral("scGPToggleSwitch_PreventSleep"))->CaptionOn(),
              QStringLiteral("Nicht schlafen"));
    QComboBox* quality = Window->settings().widgets().scGPComboBox_SpeedSetTuning;
    EXPECT_EQ(quality->itemText(0), QStringLiteral("Schnellste Reaktion"));
    EXPECT_EQ(quality->itemText(3), QStringLiteral("Schaerfer"));
    EXPECT_EQ(quality->itemText(1), QStringLiteral("Higher frame rate (smoother)"));

    EXPECT_EQ(receivedLines(viewer, 1), QStringList{R"({"command":"CHANGELANG","launguage":"German"})"});
    // On the chat's one ordered pipe, a later message arriving first proves nothing came before it.
    ASSERT_TRUE(GF_OpenChat(QStringLiteral("555666777")));
    EXPECT_EQ(receivedLines(chat, 1), QStringList{R"({"command":"VIEWCHATROOM","idclient":"555666777"})"});
    EXPECT_FALSE(Window->settingsFlags()._modified);
}

// The foundation's calls after the session user's databases are attached reach the list.
TEST_F(LanguageChange, TheFoundationsHooksBuildTheListAndApplyItsLanguage) {
    GV_sCurrentLanguageName = QStringLiteral("GERMAN");
    UiHooks::current().CreateLangMenu();
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("German"));
    UiHooks::current().LanguageChange();
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("LanguageFile")), QStringLiteral("German"));
    EXPECT_EQ(GV_sCurrentLanguageName.get(), QStringLiteral("German"));
}

}  // namespace
