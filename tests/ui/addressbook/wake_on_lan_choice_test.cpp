// Here or through the target's network: the choice a card, a history row and an address-book row
// make, from this computer's public and local address. The window is a recording one, so the
// local choice is only recorded, never broadcast.

#include "foundation/global_vars.h"
#include "tests/support/recording_main_form.h"
#include "ui/addressbook/wake_on_lan_choice.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* what;
    WakeOnLanTarget target;
    QStringList expected;
};

TEST(WakeOnLanChoice, SamePublicAddressAndLocalNetworkWakesHereAnythingElseThroughTheNetworkMissingDataNothing) {
    const CT_ComputerInfo saved = GV_ComputerInfo.get();
    GV_ComputerInfo.update([](CT_ComputerInfo& info) {
        info.Ip = QStringLiteral("198.51.100.1");
        info.IpLan = QStringLiteral("192.168.1.10");
    });
    QObject sender;
    sender.setObjectName(QStringLiteral("Wakeonlan1"));
    const QString macs = QStringLiteral("AA-BB-CC-DD-EE-FF|AA:BB:CC:DD:EE:01");
    const ChoiceCase cases[] = {
        {"same public address, same network",
         {"198.51.100.1", "192.168.1.77", "123 456 789", macs},
         {"wakeonlan(Wakeonlan1," + macs + ",true)"}},
        {"same public address, another network",
         {"198.51.100.1", "192.168.2.77", "123 456 789", macs},
         {"WakeOnLanAddBookCardClick(198.51.100.1,192.168.2.77,123456789," + macs + ")"}},
        {"another public address",
         {"203.0.113.5", "192.168.1.77", "123456789", macs},
         {"WakeOnLanAddBookCardClick(203.0.113.5,192.168.1.77,123456789," + macs + ")"}},
        {"no public address", {"", "192.168.1.77", "123456789", macs}, {}},
        {"no local address", {"198.51.100.1", "", "123456789", macs}, {}},
        {"no identifier", {"198.51.100.1", "192.168.1.77", "  ", macs}, {}},
    };
    for (const ChoiceCase& choice : cases) {
        RecordingMainForm window;
        WakeOnLanHereOrThroughItsNetwork(window, &sender, choice.target);
        EXPECT_EQ(window.Journal.calls(), choice.expected) << choice.what;
    }
    GV_ComputerInfo = saved;
}

}  // namespace
