#include "platform/locale_country.h"
#include "tests/support/fake_locale_country.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct LocaleEnvironmentCase {
    const char* name;
    std::optional<std::string> lcAll;
    std::optional<std::string> lcAddress;
    std::optional<std::string> lang;
    const char* country;
};

class LocaleEnvironments : public ::testing::TestWithParam<LocaleEnvironmentCase> {};

}  // namespace

TEST_P(LocaleEnvironments, GiveTheWindowsCountryName) {
    const LocaleEnvironmentCase& c = GetParam();
    ScopedEnvironment lcAll("LC_ALL", c.lcAll), lcAddress("LC_ADDRESS", c.lcAddress), lang("LANG", c.lang);
    EXPECT_EQ(LocaleCountry::englishCountryName(), QString::fromUtf8(c.country));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, LocaleEnvironments,
    ::testing::Values(LocaleEnvironmentCase{"Brazil", std::nullopt, std::nullopt, "pt_BR.UTF-8", "Brazil"},
                      LocaleEnvironmentCase{"Korea", std::nullopt, std::nullopt, "ko_KR.UTF-8", "Korea"},
                      LocaleEnvironmentCase{"C", std::nullopt, std::nullopt, "C", ""},
                      LocaleEnvironmentCase{"Posix", std::nullopt, std::nullopt, "POSIX", ""},
                      LocaleEnvironmentCase{"CUtf8", std::nullopt, std::nullopt, "C.UTF-8", ""},
                      LocaleEnvironmentCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, ""},
                      LocaleEnvironmentCase{"LcAllWins", "ja_JP.UTF-8", "de_DE.UTF-8", "pt_BR.UTF-8", "Japan"},
                      LocaleEnvironmentCase{"LcAddressBeforeLang", std::nullopt, "it_IT.UTF-8", "en_US.UTF-8", "Italy"},
                      LocaleEnvironmentCase{"EmptyCountsAsUnset", "", "", "en_CA.UTF-8", "Canada"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsCountryNames, FollowTheWindowsSpellingWhereQtDiffers) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_HK.UTF-8", "Hong Kong SAR"},  {"cs_CZ.UTF-8", "Czech Republic"},
        {"fr_CD.UTF-8", "Congo (DRC)"},    {"en_KN.UTF-8", "Saint Kitts and Nevis"},
        {"en_US.UTF-8", "United States"},  {"sr_RS@latin", "Serbia"},
        {"de_DE", "Germany"},              {"de_de.utf8", "Germany"},
        {"ast_ES.UTF-8", "Spain"},         {"fr_CI.UTF-8", "Cò´te d Ivoire"},
        {"en_ZZ.UTF-8", ""},               {"en", ""},
        {"pt_BR_extra", ""},               {"_BR", ""},
    };
    for (const auto& [locale, country] : cases)
        EXPECT_EQ(windowsCountryNameForLocale(QString::fromUtf8(locale)), QString::fromUtf8(country)) << locale;
}

TEST(LocaleCountry, AFakeDecidesUntilItGoes) {
    ScopedEnvironment lcAll("LC_ALL", "fr_FR.UTF-8");
    {
        FakeLocaleCountry fake(QStringLiteral("Brazil"));
        EXPECT_EQ(LocaleCountry::englishCountryName(), QStringLiteral("Brazil"));
    }
    EXPECT_EQ(LocaleCountry::englishCountryName(), QStringLiteral("France"));
}
