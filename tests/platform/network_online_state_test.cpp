#include "platform/network_online_state.h"
#include "tests/support/fake_network_online_state.h"

#include <gtest/gtest.h>

namespace {

constexpr char kHeading[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteTableCase {
    const char* name;
    const char* rows;
    bool hasDefaultRoute;
};

class RouteTables : public ::testing::TestWithParam<RouteTableCase> {};

}  // namespace

TEST_P(RouteTables, FindOnlyAnUpDefaultRoute) {
    EXPECT_EQ(routeTableHasDefaultRoute(QByteArray(kHeading) + GetParam().rows), GetParam().hasDefaultRoute);
}

INSTANTIATE_TEST_SUITE_P(
    ProcNetRoute, RouteTables,
    ::testing::Values(
        RouteTableCase{"DefaultRouteUp", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true},
        RouteTableCase{"DefaultRouteAfterLanRoute",
                       "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                       "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
                       true},
        RouteTableCase{"LanRouteOnly", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},
        RouteTableCase{"DefaultRouteDown", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        RouteTableCase{"TruncatedRow", "eth0\t00000000\t0102A8C0\t0003\n", false},
        RouteTableCase{"HeadingOnly", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteTables, TheHeadingIsNeverARoute) {
    EXPECT_FALSE(routeTableHasDefaultRoute("eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"));
}

TEST(NetworkOnlineState, AFakeDecidesUntilItGoes) {
    const bool real = NetworkOnlineState::isConnected();
    {
        FakeNetworkOnlineState fake(false);
        EXPECT_FALSE(NetworkOnlineState::isConnected());
        fake.setConnected(true);
        EXPECT_TRUE(NetworkOnlineState::isConnected());
    }
    EXPECT_EQ(NetworkOnlineState::isConnected(), real);
}
