#include "foundation/global_vars.h"
#include "foundation/language_choice.h"
#include "foundation/windows_language_abbreviation.h"
#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"
#include "foundation/db_user.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(LanguageChoice, TheDefaultLanguageFollowsTheMessagesLocale) {
    const struct {
        const char* locale;
        const char* abbreviation;
        const char* language;
    } cases[] = {
        {"it_IT.UTF-8", "ITA", "Italian"},      {"it_CH", "ITS", "Italian"},
        {"es_ES.UTF-8", "ESN", "Spanish"},      {"es_MX.UTF-8", "ESM", "Spanish"},
        {"de_DE.UTF-8", "DEU", "German"},       {"de_CH.UTF-8@euro", "DES", "German"},
        {"pt_BR.UTF-8", "PTB", "PortugueseBr"}, {"pt_PT.UTF-8", "PTG", "PortugueseBr"},
        {"tr_TR.UTF-8", "TRK", "Turkish"},      {"fr_FR.UTF-8", "FRA", "French"},
        {"fr_CA", "FRC", "French"},             {"en_US.UTF-8", "ENU", "English"},
        {"en_GB.UTF-8", "ENG", "English"},      {"nl_NL.UTF-8", "NLD", "English"},
        {"C.UTF-8", "", "English"},             {"POSIX", "", "English"},
        {"xx_YY", "", "English"},               {"", "", "English"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment all("LC_ALL", *c.locale ? std::optional<std::string>(c.locale) : std::nullopt);
        ScopedEnvironment messages("LC_MESSAGES", std::nullopt);
        ScopedEnvironment lang("LANG", std::nullopt);
        EXPECT_EQ(WindowsLanguageAbbreviation(MessagesLocaleName()), QLatin1String(c.abbreviation)) << c.locale;
        EXPECT_EQ(LF_GetDefaultLanguage(), QLatin1String(c.language)) << c.locale;
    }
}

TEST(LanguageChoice, MessagesLocaleResolvesAsGlibcDoes) {
    ScopedEnvironment all("LC_ALL", std::string());
    ScopedEnvironment messages("LC_MESSAGES", std::string("de_DE.UTF-8"));
    ScopedEnvironment lang("LANG", std::string("it_IT.UTF-8"));
    EXPECT_EQ(MessagesLocaleName(), QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(LF_GetDefaultLanguage(), QStringLiteral("German"));
}

class StartLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        FDatabase = std::make_unique<TDBUser>(FFolder.path() + QStringLiteral("/"));
        ASSERT_EQ(FDatabase->ConnectDB(), QString());
        GV_UserDB = FDatabase.get();
    }
    void TearDown() override {
        GV_UserDB = nullptr;
        GV_bIsRebranded = false;
        GV_RebrandingLanguage = QString();
    }
    QTemporaryDir FFolder;
    std::unique_ptr<TDBUser> FDatabase;
    ScopedEnvironment FLocale{"LC_ALL", std::string("tr_TR.UTF-8")};
};

TEST_F(StartLanguage, StoredNamesAndOlderPathsAreUsedAndEmptyFallsToTheLocale) {
    const struct {
        const char* stored;
        const char* chosen;
    } cases[] = {
        {"", "Turkish"},
        {"Spanish", "Spanish"},
        {"C:\\Program Files\\Zandrex\\Lang\\German.zlf", "German"},
        {"/usr/share/zandrex/Dutch.zlf", "Dutch"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(GV_UserDB.load()->SetConfigValue(QStringLiteral("LanguageFile"), QString::fromUtf8(c.stored), 0));
        EXPECT_EQ(LF_StartLanguageName(), QLatin1String(c.chosen)) << c.stored;
    }
}

TEST_F(StartLanguage, ARebrandedBuildsLanguageWinsAndIsStored) {
    GV_UserDB.load()->SetConfigValue(QStringLiteral("LanguageFile"), QStringLiteral("Spanish"), 0);
    GV_bIsRebranded = true;
    GV_RebrandingLanguage = QStringLiteral("Italian");
    EXPECT_EQ(LF_StartLanguageName(), QStringLiteral("Italian"));
    EXPECT_EQ(GV_UserDB.load()->GetConfigValueS(QStringLiteral("LanguageFile")), QStringLiteral("Italian"));
}

TEST(UserLanguage, WithoutTheUsersOwnLocaleTheProcessLocalesLanguageIsNamedInEnglish) {
    GV_SessionUserName = QStringLiteral("nobody-such-user-zr");
    {
        ScopedEnvironment all("LC_ALL", std::string("it_IT.UTF-8"));
        EXPECT_EQ(LF_GetUserLanguage(), QStringLiteral("Italian"));
    }
    {
        ScopedEnvironment all("LC_ALL", std::string("C"));
        EXPECT_EQ(LF_GetUserLanguage(), QStringLiteral("English"));
    }
    GV_SessionUserName = QString();
}

TEST(UserLanguage, TheSessionUsersOwnLocaleGivesTheAbbreviationAndTheCountry) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());  // the user's configuration folder moves into it
    QDir().mkpath(root.filePath(QStringLiteral("config")));
    WriteWholeFile(root.filePath(QStringLiteral("config/locale.conf")), "# chosen in the settings\nLANG=\"it_CH.UTF-8\"\n");
    GV_SessionUserName = QStringLiteral("root");
    ScopedEnvironment all("LC_ALL", std::string("en_US.UTF-8"));
    EXPECT_EQ(LF_GetUserLanguage(), QStringLiteral("ITS"));
    QString nation = QStringLiteral("stale");
    EXPECT_EQ(LF_GetUserCountry(nation), QStringLiteral("Switzerland"));
    EXPECT_EQ(nation, QString());

    WriteWholeFile(root.filePath(QStringLiteral("config/locale.conf")), "LC_MESSAGES=tr_TR.UTF-8\nLANG=de_DE.UTF-8\n");
    EXPECT_EQ(LF_GetUserLanguage(), QStringLiteral("TRK"));
    DataRoots::setDataRoot(QString());
    GV_SessionUserName = QString();
}

}  // namespace
