// The remote wake: a real main window logged in at the local service asks, 5 s of the program's
// clock after the card's request, the web API for the installations of the target's network and
// sends each of up to four of them (real signalling clients) a "wol" with the target's addresses,
// the first asked to confirm; the target itself is never asked. A failed search sends nothing.

#include "foundation/address_book_record_lists.h"
#include "foundation/global_vars.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"
#include "ui/wake_on_lan_over_wan.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

const QString kTargetPublic = QStringLiteral("203.0.113.7");
const QString kTargetLan = QStringLiteral("192.168.5.20");
const QString kTargetId = QStringLiteral("987654321");
const QString kTargetMacs = QStringLiteral("AA-BB-CC-DD-EE-FF|11:22:33:44:55:66");
const QString kPubipPath = QStringLiteral("/rest/api/computers/pubip/") + kTargetPublic;

class WakeOnLanOverWanTest : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil([] { return !GV_IDRemote.get().isEmpty(); }, 20s)) << "the window never logged in";
        OwnId = GV_IDRemote.get();
        for (int i = 0; i < 3; ++i) {
            auto relay = std::make_unique<ScriptedSignallingClient>(
                SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
            ASSERT_TRUE(relay->open()) << relay->errorText().toStdString();
            ASSERT_EQ(relay->login({}).result, QStringLiteral("authorized"));
            Service.grant(OwnId, relay->id());
            Relays.push_back(std::move(relay));
        }
    }
    void TearDown() override {
        Window.reset();
        Relays.clear();
        WindowAtLocalServiceTest::TearDown();
    }

    // The web API's answer for the target's public address: this computer, the relays in their
    // order with the target among them, and one installation of another network.
    QByteArray SameAddressAnswer() const {
        ordered_json hosts = ordered_json::array();
        const auto host = [&hosts](const QString& id, const char* macs, const char* lan) {
            hosts.push_back({{"id_remote", id.toStdString()}, {"mac_address", macs}, {"ipaddress_lan", lan}});
        };
        host(OwnId, "0A-0A-0A-0A-0A-0A", "192.168.5.2");
        host(Relays[0]->id(), "01-01-01-01-01-01", "192.168.5.11");
        host(kTargetId, "AA-BB-CC-DD-EE-FF|11:22:33:44:55:66", "192.168.5.20");
        host(Relays[1]->id(), "02-02-02-02-02-02", "192.168.5.12");
        host(QStringLiteral("555666777"), "05-05-05-05-05-05", "10.1.1.5");
        host(Relays[2]->id(), "03-03-03-03-03-03|04-04-04-04-04-04", "192.168.5.13");
        return QByteArray::fromStdString(ordered_json{{"hosts", hosts}}.dump());
    }

    // The card's request, then the clock moved on until the search has ended.
    void WakeFromCardAndLetTheSearchRun() {
        const auto searchesEnded = [this] {
            static const QRegularExpression ended(QStringLiteral("\\[TTHWakeOnLanOverWan\\.Execute\\]\\s*$"),
                                                  QRegularExpression::MultilineOption);
            return Captured.text().count(ended);
        };
        const qsizetype before = searchesEnded();
        ManualClock clock;
        Window->WakeOnLanAddBookCardClick(kTargetPublic, kTargetLan, kTargetId, QStringLiteral("0F-0F-0F-0F-0F-0F"));
        ASSERT_TRUE(PumpQtUntil(
            [&] {
                clock.advance(500ms);
                return searchesEnded() > before;
            },
            30s))
            << "the search never ended";
    }

    // The "wol" frames the window sent through the service.
    std::vector<ordered_json> WolFramesSent() {
        std::vector<ordered_json> frames;
        for (const JournalEntry& entry : Service.journal().entriesFrom(0)) {
            if (entry.kind != JournalKind::FrameIn || !entry.text.contains(QStringLiteral("\"wol\"")))
                continue;
            const ordered_json frame = ordered_json::parse(entry.text.toStdString(), nullptr, false);
            if (frame.is_object() && frame.value("type", "") == "wol")
                frames.push_back(frame);
        }
        return frames;
    }

    std::unique_ptr<TPrimaryForm> Window;
    std::vector<std::unique_ptr<ScriptedSignallingClient>> Relays;
    QString OwnId;
};

TEST_F(WakeOnLanOverWanTest, EachRelayOfTheTargetsNetworkGetsTheTargetsAddressesAndOnlyTheFirstConfirms) {
    Service.setOverride(QStringLiteral("GET"), kPubipPath, {.status = 200, .body = SameAddressAnswer()});
    WakeFromCardAndLetTheSearchRun();
    // The frames leave on the signalling connection's own thread: the service may journal the
    // last of them a moment after the search ended.
    PumpQtUntil([&] { return WolFramesSent().size() >= 3; }, 10s);
    const std::vector<ordered_json> sent = WolFramesSent();
    ASSERT_EQ(sent.size(), 3u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].value("to", ""), Relays[i]->id().toStdString());
        const ordered_json payload = ordered_json::parse(sent[i].value("payload", ""), nullptr, false);
        EXPECT_EQ(payload.value("mac_addresses", ""), kTargetMacs.toStdString()) << "relay " << i;
        EXPECT_EQ(payload.value("giveSocketMsgBack", ""), i == 0 ? "1" : "0") << "relay " << i;
    }
    // The relays hear it through the service.
    for (const auto& relay : Relays)
        EXPECT_TRUE(relay->awaitFrame(QStringLiteral("message"), QStringLiteral("wol"), 10s).has_value());
}

TEST_F(WakeOnLanOverWanTest, AFailedOrUnreadableSearchSendsNothingAndIsLogged) {
    const HttpAnswer answers[] = {{.status = 500, .body = "{}"}, {.status = 200, .body = "not json at all"}};
    for (const HttpAnswer& answer : answers) {
        Service.setOverride(QStringLiteral("GET"), kPubipPath, answer);
        WakeFromCardAndLetTheSearchRun();
        EXPECT_TRUE(WolFramesSent().empty()) << answer.body.toStdString();
        EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TTHWakeOnLanOverWan.GetClientSameIpAddressPublic] error raised")))
            << answer.body.toStdString();
    }
}

struct RelayCase {
    const char* what;
    std::vector<TClientsSameLan> clients;
    QString known;
    std::vector<TTHWakeOnLanOverWan::Request> expected;
};

TEST(WakeOnLanOverWanRelays, TheTargetsOwnAddressesGoToAtMostFourOtherInstallations) {
    const auto client = [](const char* id, const char* macs) { return TClientsSameLan{id, macs, "192.168.5.9"}; };
    const QString target = QStringLiteral("T");
    const RelayCase cases[] = {
        {"the target's entry wins over the known list",
         {client("1", "01"), client("T", "TT"), client("2", "02")},
         "KK",
         {{"1", "TT", "1"}, {"2", "TT", "0"}}},
        {"no entry of the target: the known list",
         {client("1", "01")},
         "KK",
         {{"1", "KK", "1"}}},
        {"an empty entry of the target: the known list", {client("T", ""), client("1", "01")}, "KK", {{"1", "KK", "1"}}},
        {"nothing known of the target: nobody asked", {client("1", "01")}, "", {}},
        {"installations without addresses are skipped",
         {client("1", ""), client("2", "02")},
         "KK",
         {{"2", "KK", "1"}}},
        {"four at most",
         {client("1", "x"), client("2", "x"), client("3", "x"), client("4", "x"), client("5", "x")},
         "KK",
         {{"1", "KK", "1"}, {"2", "KK", "0"}, {"3", "KK", "0"}, {"4", "KK", "0"}}},
    };
    for (const RelayCase& relay : cases) {
        const auto requests = TTHWakeOnLanOverWan::RelayRequests(relay.clients, target, relay.known);
        ASSERT_EQ(requests.size(), relay.expected.size()) << relay.what;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].destClient, relay.expected[i].destClient) << relay.what;
            EXPECT_EQ(requests[i].mac_addresses, relay.expected[i].mac_addresses) << relay.what;
            EXPECT_EQ(requests[i].giveSocketMsgBack, relay.expected[i].giveSocketMsgBack) << relay.what;
        }
    }
}

}  // namespace
