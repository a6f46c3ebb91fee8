#include "platform/system_proxy.h"
#include "tests/support/fake_system_proxy.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

namespace {

struct ProxyEnvironmentCase {
    const char* name;
    std::optional<std::string> httpsLower, httpsUpper, httpLower, httpUpper;
    bool enabled;
    const char* server;
};

class ProxyEnvironments : public ::testing::TestWithParam<ProxyEnvironmentCase> {};

}  // namespace

TEST_P(ProxyEnvironments, StandForTheSystemSetting) {
    const ProxyEnvironmentCase& c = GetParam();
    ScopedEnvironment a("https_proxy", c.httpsLower), b("HTTPS_PROXY", c.httpsUpper), d("http_proxy", c.httpLower),
        e("HTTP_PROXY", c.httpUpper);
    const SystemProxySetting setting = SystemProxy::setting();
    EXPECT_EQ(setting.enabled, c.enabled);
    EXPECT_EQ(setting.server, QString::fromUtf8(c.server));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, ProxyEnvironments,
    ::testing::Values(
        ProxyEnvironmentCase{"Unset", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, ""},
        ProxyEnvironmentCase{"AllEmpty", "", "", "", "", false, ""},
        ProxyEnvironmentCase{"HttpsFirst", "http://a:1/", "http://b:2/", "http://c:3/", "http://d:4/", true, "http://a:1/"},
        ProxyEnvironmentCase{"UpperHttps", std::nullopt, "b:2", "c:3", std::nullopt, true, "b:2"},
        ProxyEnvironmentCase{"EmptyHttpsSkipped", "", std::nullopt, "c:3", std::nullopt, true, "c:3"},
        ProxyEnvironmentCase{"UpperHttpLast", std::nullopt, std::nullopt, std::nullopt, "d", true, "d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemProxy, AFakeDecidesUntilItGoes) {
    ScopedEnvironment https("https_proxy", std::nullopt), httpsUpper("HTTPS_PROXY", std::nullopt),
        http("http_proxy", std::nullopt), httpUpper("HTTP_PROXY", std::nullopt);
    {
        FakeSystemProxy fake({.enabled = true, .server = QStringLiteral("proxy:8080")});
        EXPECT_TRUE(SystemProxy::setting().enabled);
    }
    EXPECT_FALSE(SystemProxy::setting().enabled);
}
