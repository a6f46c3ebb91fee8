#include "foundation/global_vars.h"
#include "server/network_functions.h"
#include "server/regional_server_table.h"
#include "tests/support/fake_locale_country.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// Host names unlike the built-in ones, so that every answer shows which set it came from.
DeploymentEndpoints TestDeployment() {
    return {.europeWebHost = "eu.web.test", .europeRelayHost = "eu.relay.test",
            .northAmericaWebHost = "na.web.test", .northAmericaRelayHost = "na.relay.test",
            .asiaPacificWebHost = "ap.web.test", .asiaPacificRelayHost = "ap.relay.test",
            .latinAmericaRelayHost = "la.relay.test", .globalSignallingHost = "global.test",
            .contentSiteUrl = "https://site.test/"};
}

struct LookupCase {
    const char* name;
    const char* country;
    const char* role;
    const char* result;
};

class RegionalLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override { Deployment::setEndpointsForTests(TestDeployment()); }
    void TearDown() override { Deployment::restoreEndpoints(); }
};

}  // namespace

TEST_P(RegionalLookup, AnswersTheSetOfTheLocaleCountry) {
    FakeLocaleCountry country(QString::fromUtf8(GetParam().country));
    EXPECT_EQ(NF_GetServerAddressFromTableCode(QString::fromUtf8(GetParam().role)), QString::fromUtf8(GetParam().result));
    EXPECT_EQ(NF_GetServerAddress(QString::fromUtf8(GetParam().role)), QString::fromUtf8(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RegionalLookup,
    ::testing::Values(LookupCase{"BrazilRelay", "Brazil", "COTURN", "la.relay.test"},
                      LookupCase{"BrazilApi", "Brazil", "API", "https://na.web.test"},
                      LookupCase{"BrazilSocket", "Brazil", "SOCKET", "na.web.test"},
                      LookupCase{"CanadaAuth", "Canada", "AUTH", "https://na.web.test"},
                      LookupCase{"CanadaRelay", "Canada", "COTURN", "na.relay.test"},
                      LookupCase{"JapanSocket", "Japan", "SOCKET", "ap.web.test"},
                      LookupCase{"JapanRelay", "Japan", "COTURN", "ap.relay.test"},
                      LookupCase{"ItalyRelay", "Italy", "COTURN", "eu.relay.test"},
                      LookupCase{"ItalySocket", "Italy", "SOCKET", "eu.web.test"},
                      LookupCase{"UnknownCountry", "Atlantis", "COTURN", "eu.relay.test"},
                      LookupCase{"MicronesiaFirstRow", "Micronesia", "COTURN", "ap.relay.test"},
                      LookupCase{"Capitals", "UNITED STATES", "SOCKET", "na.web.test"},
                      LookupCase{"NonAsciiCapitals", "ISOLE ÅLAND", "COTURN", "eu.relay.test"},
                      LookupCase{"BlanksTrimmed", "  Japan ", "COTURN", "ap.relay.test"},
                      LookupCase{"EmptyCountry", "", "COTURN", "eu.relay.test"},
                      LookupCase{"UnknownRole", "Japan", "TURN", "https://eu.web.test"},
                      LookupCase{"RoleIsCaseSensitive", "Brazil", "coturn", "https://eu.web.test"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionalServerTable, HoldsThreeHundredRowsWithOnlyMicronesiaTwice) {
    QHash<QString, int> rowsOfName;
    for (const RegionalServerRow& row : RegionalServerRows())
        ++rowsOfName[QString::fromUtf16(row.country)];
    QStringList twice;
    for (auto it = rowsOfName.cbegin(); it != rowsOfName.cend(); ++it)
        if (it.value() > 1)
            twice << it.key();
    EXPECT_EQ(RegionalServerRows().size(), 300u);
    EXPECT_EQ(twice, QStringList{QStringLiteral("Micronesia")});
}

TEST(RegionalLookupLogging, ACountryTurnsDebugLoggingOnAndTheLineIsWritten) {
    ProgramLogCapture log;
    GV_DebugMode = false;
    {
        FakeLocaleCountry none;
        NF_GetServerAddressFromTableCode(QStringLiteral("API"));
        EXPECT_FALSE(GV_DebugMode.load());
    }
    FakeLocaleCountry brazil(QStringLiteral("Brazil"));
    const QString relay = NF_GetServerAddressFromTableCode(QStringLiteral("COTURN"));
    EXPECT_TRUE(GV_DebugMode.load());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[NF_GetServerAddressFromTableCode] - sResult Server: ") + relay +
                                    QStringLiteral(" for CountryName: Brazil")))
        << log.text().toStdString();
    GV_DebugMode = false;
}

TEST(RegionalLookupLogging, AnEmptyCountryLeavesDebugLoggingOn) {
    GV_DebugMode = true;
    FakeLocaleCountry none;
    NF_GetServerAddressFromTableCode(QStringLiteral("API"));
    EXPECT_TRUE(GV_DebugMode.load());
    GV_DebugMode = false;
}
