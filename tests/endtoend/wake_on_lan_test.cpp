// Wake-on-LAN on the program's local network: the program, its display's clients and the local
// service run inside a network namespace this test makes, and every frame leaving the namespace's
// link is captured on the other end of its veth pair. Another installation's "wol" message reaches
// the program through the service; nothing is ever sent on the machine's own network.

#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/endtoend/two_installations.h"
#include "tests/support/broadcast_capture_namespace.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The installation said to have asked: any identifier will do, the service relays its answer.
const QString kAsker = QStringLiteral("111222333");

QByteArray PacketFor(const QByteArray& hexAddress) {
    QByteArray packet(6, char(0xFF));
    for (int copy = 0; copy < 16; ++copy)
        packet.append(QByteArray::fromHex(hexAddress));
    return packet;
}

class WakeOnLanOnTheLocalNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::optional<std::string> why = BroadcastCaptureNamespace::unavailable())
            GTEST_SKIP() << "cannot make a network namespace here: " << *why;
        const QString bin = qEnvironmentVariable("ZR_BUILD_BIN");
        Network = std::make_unique<BroadcastCaptureNamespace>();
        ASSERT_EQ(Network->problem(), "");
        Service = std::make_unique<LocalServiceProgram>(
            bin, DeployedServer{Network->runIn(), BroadcastCaptureNamespace::address()});
        ASSERT_TRUE(Service->started());
        Program = std::make_unique<Installation>(bin, *Service, QStringLiteral("woken"), Network->runIn());
        ASSERT_TRUE(Program->ready());
        ASSERT_TRUE(Program->startProgram({QStringLiteral("-DEBUGMODE")}));
        ASSERT_TRUE(TwoInstallations::waitUntil(
            [&] {
                for (const DeployedComputer& computer : Service->computers())
                    if (computer.online)
                        Id = computer.id;
                return !Id.isEmpty() || !Program->running();
            },
            120s));
        ASSERT_FALSE(Id.isEmpty()) << "the program did not log in at the service";
        // Whatever the program sent while starting is not of this test.
        Network->udpFrames(0, 0ms);
    }

    void TearDown() override {
        if (HasFailure() && Program)
            std::printf("program log:\n%s\n", qPrintable(Program->programLog().right(8000)));
        // The program first, then the service, then the namespace.
        Program.reset();
        Service.reset();
        Network.reset();
    }

    // A "wol" message from another installation as the service relays it; `payload` travels as
    // the JSON text of that object.
    void SendWol(const QJsonObject& payload) {
        const QJsonObject frame{{"msg", "message"},
                                {"from", kAsker},
                                {"to", Id},
                                {"type", "wol"},
                                {"payload", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))}};
        const QJsonObject send{{"id", Id}, {"text", QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact))}};
        ASSERT_TRUE(Service->hook(QStringLiteral("send"), QJsonDocument(send).toJson(QJsonDocument::Compact)));
    }

    // The two broadcasts of one packet, port 7 then port 9, and nothing else.
    void ExpectPacketOnBothPorts(const QByteArray& hexAddress, const std::string& what) {
        const auto frames = Network->udpFrames(2, 60s);
        ASSERT_EQ(frames.size(), 2u) << what;
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.destination, QStringLiteral("255.255.255.255")) << what;
            EXPECT_EQ(frame.payload, PacketFor(hexAddress)) << what;
        }
        EXPECT_EQ(frames[0].port, 7) << what;
        EXPECT_EQ(frames[1].port, 9) << what;
    }

    std::unique_ptr<BroadcastCaptureNamespace> Network;
    std::unique_ptr<LocalServiceProgram> Service;
    std::unique_ptr<Installation> Program;
    QString Id;
};

TEST_F(WakeOnLanOnTheLocalNetwork, AWolMessageBroadcastsItsValidAddressesAndConfirmsOnlyWhenAsked) {
    const uint64_t start = Service->lastSequence();
    SendWol({{"mac_addresses", "AA-BB-CC-DD-EE-FF"}, {"giveSocketMsgBack", "1"}});
    ExpectPacketOnBothPorts("AABBCCDDEEFF", "written with dashes");
    EXPECT_TRUE(Service->waitFor(QStringLiteral("in"), QStringLiteral("\"wolok\""), start, 30s)) << "no confirmation";

    const uint64_t second = Service->lastSequence();
    SendWol({{"mac_addresses", "AA:BB:CC:DD:EE:FF"}, {"giveSocketMsgBack", "0"}});
    ExpectPacketOnBothPorts("AABBCCDDEEFF", "written with colons");
    SendWol({{"mac_addresses", "not an address|11-22-33-44-55-66"}, {"giveSocketMsgBack", "0"}});
    ExpectPacketOnBothPorts("112233445566", "one invalid, one valid");
    EXPECT_FALSE(Service->waitFor(QStringLiteral("in"), QStringLiteral("\"wolok\""), second, 0ms))
        << "confirmed though not asked";
}

TEST_F(WakeOnLanOnTheLocalNetwork, BadWolMessagesSendNothingAndTheProgramGoesOn) {
    const QJsonObject bad[] = {
        {{"mac_addresses", ""}, {"giveSocketMsgBack", "0"}},
        {{"mac_addresses", QString(10000, QLatin1Char('A'))}},
        {{"mac_addresses", QString(QStringLiteral("AA-BB-CC-DD-EE-FF")).repeated(600)}},
        {{"mac_addresses", 7}},
        {{"mac_addresses", QJsonObject{{"a", "AA-BB-CC-DD-EE-FF"}}}},
        {{"mac_addresses", "||| |x\x01|AA-BB-CC-DD-EE-F|AA-BB-CC-DD-EE-FF |\xC3\xA9"}},
        {{"giveSocketMsgBack", "0"}},
    };
    for (const QJsonObject& payload : bad)
        SendWol(payload);
    // Lists are sent in the order they came: the good one's packets are the first to go out.
    SendWol({{"mac_addresses", "01-02-03-04-05-06"}});
    ExpectPacketOnBothPorts("010203040506", "after the bad messages");
    EXPECT_TRUE(Program->running());
}

}  // namespace
