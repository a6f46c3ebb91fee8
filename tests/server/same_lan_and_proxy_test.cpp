#include "server/network_functions.h"
#include "tests/support/fake_system_proxy.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

namespace {

struct SameLanCase {
    const char* address1;
    const char* address2;
    bool sameLan;
};

class SameLan : public ::testing::TestWithParam<SameLanCase> {};

struct ProxyCase {
    const char* name;
    bool enabled;
    const char* server;
    bool found;
    const char* host;  // "untouched" when the call must leave host and port alone
    int port;
};

class SystemProxyText : public ::testing::TestWithParam<ProxyCase> {};

}  // namespace

TEST_P(SameLan, ComparesTheFirstThreePartsAsText) {
    EXPECT_EQ(NF_IsSameLan(QString::fromLatin1(GetParam().address1), QString::fromLatin1(GetParam().address2)),
              GetParam().sameLan);
}

INSTANTIATE_TEST_SUITE_P(Addresses, SameLan,
                         ::testing::Values(SameLanCase{"192.168.1.10", "192.168.1.200", true},
                                           SameLanCase{"192.168.1.10", "192.168.2.10", false},
                                           SameLanCase{"10.0.0.1", "11.0.0.1", false},
                                           SameLanCase{"192.168.1", "192.168.1.10", false},
                                           SameLanCase{"192.168.1.10", "192.168.1", false},
                                           SameLanCase{"192.168.1.10.5", "192.168.1.10", false},
                                           SameLanCase{"192.168.01.10", "192.168.1.10", false},
                                           SameLanCase{"a.b.c.d", "a.b.c.e", true},
                                           SameLanCase{"", "", false}));

TEST_P(SystemProxyText, SplitsAtTheColons) {
    FakeSystemProxy proxy({.enabled = GetParam().enabled, .server = QString::fromLatin1(GetParam().server)});
    QString host = QStringLiteral("untouched");
    int port = -1;
    EXPECT_EQ(NF_GetSystemProxy(host, port), GetParam().found);
    EXPECT_EQ(host, QString::fromLatin1(GetParam().host));
    EXPECT_EQ(port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SystemProxyText,
    ::testing::Values(ProxyCase{"HostAlone", true, "proxy.lan", true, "proxy.lan", 0},
                      ProxyCase{"HostAndPort", true, "proxy.lan:3128", true, "proxy.lan", 3128},
                      ProxyCase{"PortNotANumber", true, "proxy.lan:web", true, "proxy.lan", 0},
                      ProxyCase{"UrlForm", true, "http://proxy.lan:3128/", true, "proxy.lan", 3128},
                      ProxyCase{"UrlFormNoSlash", true, "http://proxy.lan:8080", true, "proxy.lan", 8080},
                      ProxyCase{"UrlFormNoPort", true, "http://proxy.lan/", true, "proxy.lan", 0},
                      ProxyCase{"FourParts", true, "http://proxy.lan:3128:9", false, "untouched", -1},
                      ProxyCase{"Disabled", false, "proxy.lan:3128", false, "untouched", -1},
                      ProxyCase{"Unset", false, "", false, "untouched", -1},
                      ProxyCase{"EnabledButEmpty", true, "", false, "untouched", -1}),
    [](const auto& info) { return std::string(info.param.name); });
