// The magic packet, the list walk and the broadcast, captured on a veth pair inside a network
// namespace this test makes: nothing is ever sent on the machine's own network.

#include "foundation/wake_on_lan.h"

#include "tests/support/broadcast_capture_namespace.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/program_log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QByteArray ExpectedPacket(const QByteArray& address) {
    QByteArray packet(6, char(0xFF));
    for (int copy = 0; copy < 16; ++copy)
        packet.append(address);
    return packet;
}

const QByteArray kAddressBytes = QByteArray::fromHex("AABBCCDDEEFF");

struct PacketCase {
    const char* address;
    bool valid;
};

class WakeOnLanPacketCases : public ::testing::TestWithParam<PacketCase> {};

TEST_P(WakeOnLanPacketCases, AddressBytesSixteenTimesAfterSixFFOrNothing) {
    const std::optional<QByteArray> packet = WakeOnLanPacket(QString::fromLatin1(GetParam().address));
    ASSERT_EQ(packet.has_value(), GetParam().valid);
    if (packet) {
        EXPECT_EQ(packet->size(), kWakeOnLanPacketSize);
        EXPECT_EQ(*packet, ExpectedPacket(kAddressBytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WakeOnLanPacketCases,
    ::testing::Values(PacketCase{"AA-BB-CC-DD-EE-FF", true}, PacketCase{"AA:BB:CC:DD:EE:FF", true},
                      PacketCase{"aa-bb:cc-dd:ee-ff", true}, PacketCase{"", false}, PacketCase{"AA-BB-CC-DD-EE", false},
                      PacketCase{"AA-BB-CC-DD-EE-FF\n", false}, PacketCase{"AABBCCDDEEFF", false},
                      PacketCase{"AA-BB-CC-DD-EE-FF-00", false}, PacketCase{"GG-BB-CC-DD-EE-FF", false},
                      PacketCase{" AA-BB-CC-DD-EE-FF", false}, PacketCase{"AA--BB-CC-DD-EE-F", false}));

struct SplitCase {
    QString list;
    QStringList elements;
};

TEST(WakeOnLanListElements, SplitAtBarsOnlyBlanksStayAndALongListIsCut) {
    const SplitCase cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("A|B"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral(" A | B"), {QStringLiteral(" A "), QStringLiteral(" B")}},
        {QStringLiteral("|"), {QString(), QString()}},
        {QStringLiteral("A B,C"), {QStringLiteral("A B,C")}},
    };
    for (const SplitCase& split : cases)
        EXPECT_EQ(WakeOnLanListElements(split.list), split.elements) << split.list.toStdString();
    const QStringList cut = WakeOnLanListElements(QStringLiteral("AA-BB-CC-DD-EE-FF|").repeated(500));
    EXPECT_EQ(cut.size(), kMaxWakeOnLanListElements);
}

// Sends from inside a namespace of the test's own and reads what left its link.
class WakeOnLanBroadcast : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::optional<std::string> why = BroadcastCaptureNamespace::unavailable())
            GTEST_SKIP() << "cannot make a network namespace here: " << *why;
        Network = std::make_unique<BroadcastCaptureNamespace>();
        ASSERT_EQ(Network->problem(), "");
    }
    void TearDown() override { Log.ShowIfTestFailed(); }

    bool SendInside(const QStringList& elements) {
        bool sent = false;
        EXPECT_TRUE(Network->runInside([&] { sent = WakeOnLanSendList(elements); }));
        return sent;
    }

    ProgramLogCapture Log;
    std::unique_ptr<BroadcastCaptureNamespace> Network;
};

TEST_F(WakeOnLanBroadcast, EitherSeparatorGivesThePacketToTheLimitedBroadcastOnPort7ThenPort9) {
    for (const QString& address : {QStringLiteral("AA-BB-CC-DD-EE-FF"), QStringLiteral("AA:BB:CC:DD:EE:FF")}) {
        EXPECT_TRUE(SendInside({address}));
        const auto frames = Network->udpFrames(2, 10s);
        ASSERT_EQ(frames.size(), 2u) << address.toStdString();
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(frames[i].destination, QStringLiteral("255.255.255.255"));
            EXPECT_EQ(frames[i].payload, ExpectedPacket(kAddressBytes));
        }
        EXPECT_EQ(frames[0].port, 7);
        EXPECT_EQ(frames[1].port, 9);
    }
    const QString log = Log.text();
    EXPECT_TRUE(log.contains(QStringLiteral("WakeOnLan Command with data: FFFFFFFFFFFFAABBCCDDEEFFAABBCCDDEEFF")));
    EXPECT_TRUE(log.contains(QStringLiteral("WakeOnLan Command send successfully on port : 7")));
    EXPECT_TRUE(log.contains(QStringLiteral("WakeOnLan Command send successfully on port : 9")));
}

TEST_F(WakeOnLanBroadcast, OnlyValidElementsAreSentAndSuccessMeansAPacketWentOut) {
    const QString garbage = QString(10000, QLatin1Char('x'));
    EXPECT_TRUE(SendInside({QStringLiteral("not an address"), QStringLiteral("aa-bb-cc-dd-ee-ff")}));
    EXPECT_EQ(Network->udpFrames(2, 10s).size(), 2u);
    EXPECT_FALSE(SendInside({QStringLiteral("not an address"), garbage, QString(), QStringLiteral(" AA-BB-CC-DD-EE-FF")}));
    // A valid element after the bad ones shows that nothing of theirs was sent before it.
    EXPECT_TRUE(SendInside({garbage, QStringLiteral("AA-BB-CC-DD-EE-FF")}));
    const auto frames = Network->udpFrames(2, 10s);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].port, 7);
    EXPECT_FALSE(Log.text().contains(garbage)) << "a peer's text is logged in full";
}

TEST_F(WakeOnLanBroadcast, NoWayOutOnEitherPortIsReportedAsNothingSent) {
    ASSERT_EQ(RunChildToEnd(Network->runIn().first(), Network->runIn().mid(1) + QStringList{"ip", "route", "del", "default"})
                  .exitCode,
              0);
    EXPECT_FALSE(SendInside({QStringLiteral("AA-BB-CC-DD-EE-FF")}));
    const QString log = Log.text();
    EXPECT_TRUE(log.contains(QStringLiteral("WakeOnLan Command error on port : 7")));
    EXPECT_TRUE(log.contains(QStringLiteral("WakeOnLan Command error on port : 9"))) << "port 9 not tried after 7 failed";
}

}  // namespace
