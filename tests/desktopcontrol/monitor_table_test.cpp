// The monitor table built from an enumeration, and the texts of the host's monitor and status
// messages.
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/monitor_table.h"
#include "tests/support/fake_display_configuration.h"

#include <gtest/gtest.h>

namespace {

using Fake = FakeDisplayConfiguration;

TEST(MonitorTable, EqualSizesJoinWithTheirRatesInOrderAndTheFirstDepth) {
    MonitorModes monitor = Fake::Monitor(0, 0, 1920, 1080,
                                         {{{1920, 1080}, 0}, {{1920, 1080}, 60}, {{1920, 1080}, 59},
                                          {{1280, 720}, 60}, {{1920, 1080}, 60}});
    monitor.modes[2].depth = 16;  // a later depth of a known size is not kept
    monitor.area.primary = true;
    const std::vector<ZRTCMonitor> table = BuildMonitorTable({monitor});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].id, 0);
    EXPECT_EQ(table[0].name, QStringLiteral("fake-0"));
    EXPECT_EQ(table[0].wdith, 1920);
    EXPECT_EQ(table[0].height, 1080);
    EXPECT_TRUE(table[0].Primary);
    ASSERT_EQ(table[0].DisplayModes.size(), 2u);
    EXPECT_EQ(table[0].DisplayModes[0].Frequences, (std::vector<int32_t>{60, 59}));
    EXPECT_EQ(table[0].DisplayModes[0].BitMode, (std::vector<int32_t>{24}));
    EXPECT_EQ(table[0].DisplayModes[1].Width, 1280);
    EXPECT_EQ(table[0].DisplayModes[1].Frequences, (std::vector<int32_t>{60}));
    EXPECT_EQ(MonitorResolutionsMessage(ScreenResolutionsOf(table[0])), QStringLiteral("|MonRes|0:1920x1080<1:1280x720<|"));
}

// The X server's answers are not trusted: sizes of zero or below never become modes.
TEST(MonitorTable, VirtualMonitorsOfferNoModesAndHostileSizesAreLeftOut) {
    MonitorModes hostile = Fake::Monitor(-5, -5, -640, 0, {{{0, 1080}, 60}, {{-1, -1}, 60}, {{800, 600}, -3}});
    const std::vector<ZRTCMonitor> table = BuildMonitorTable({Fake::Monitor(0, 0, 960, 1080), hostile});
    ASSERT_EQ(table.size(), 2u);
    EXPECT_TRUE(table[0].DisplayModes.empty());
    EXPECT_EQ(MonitorResolutionsMessage(ScreenResolutionsOf(table[0])), QStringLiteral("|MonRes||"));
    EXPECT_EQ(table[1].id, 1);
    EXPECT_EQ(table[1].wdith, 0);
    ASSERT_EQ(table[1].DisplayModes.size(), 1u);
    EXPECT_EQ(table[1].DisplayModes[0].Width, 800);
    EXPECT_TRUE(table[1].DisplayModes[0].Frequences.empty());
}

TEST(HostStatusMessages, TextsAsControllersReadThem) {
    const std::pair<QString, QString> cases[] = {
        {ChangeResolutionMessage(1280, 720), QStringLiteral("|ICHMonRes|1280|720")},
        {MonitorsChangedMessage(3, 1), QStringLiteral("|MonCHA|3|1|")},
        {GUIStatusMessage(true, false), QStringLiteral("|GUI|Exp|")},
        {GUIStatusMessage(true, true), QStringLiteral("|GUI|NoExp|")},
        {GUIStatusMessage(false, true), QStringLiteral("|NoGUI|NoExp|")},
        {RightsMessage(true, false, false), QStringLiteral("|CORIGHTS|1|0|0|")},
        {RightsMessage(false, true, true), QStringLiteral("|CORIGHTS|0|1|1|")},
        {PrivacyModeMessage(QStringLiteral("1")), QStringLiteral("|PRVMode|1|")},
    };
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built, expected);
}

}  // namespace
