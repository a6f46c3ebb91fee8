// The main window's handlers of its real-time client's events: what a description and a
// candidate become on the wire, the route a statistics report gives, and the workstation lock at
// the end of the last inbound session.

#include "server/rtc_client_event_handlers.h"

#include "foundation/global_vars.h"
#include "platform/workstation_lock.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

class RecordingHub final : public IRemoteMainForm {
public:
    void SendToSocketServer(const QString& msg) override { Frames << msg; }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect) override { return true; }
    QStringList Frames;
};

class RecordingLock final : public IWorkstationLock {
public:
    bool LockWorkStation() override {
        ++Locks;
        return true;
    }
    int Locks = 0;
};

QString Report(const std::vector<std::array<const char*, 3>>& members) {
    ordered_json list = ordered_json::array();
    for (const auto& [id, name, value] : members)
        list.push_back({{"id", id}, {"memberName", name}, {"value", value}});
    return QString::fromStdString(ordered_json{{"stats", list}}.dump());
}

}  // namespace

TEST(RtcClientEventHandlers, DescriptionsAndCandidatesLeaveAsAsciiPeerMessagesWithANumericLabel) {
    RecordingHub hub;
    RtcClientEventHandlers handlers({.hub = &hub});
    const QString sdp = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=Präsentation ✓ 𝄞\r\n");
    handlers.rtcClientSdpCreateSuccess(QStringLiteral("700800900"), QStringLiteral("offer"), sdp);
    handlers.rtcClientIceCandidate(QStringLiteral("700800900"), 0, QStringLiteral("video0"), QStringLiteral("candidate:1 1 UDP 1 127.0.0.1 5000 typ host"));
    ASSERT_EQ(hub.Frames.size(), 2);

    for (const QString& frame : hub.Frames)
        for (QChar c : frame)
            ASSERT_TRUE(c.unicode() >= 32 && c.unicode() < 128) << "a raw character in " << frame.toStdString();

    const ordered_json offer = ordered_json::parse(hub.Frames[0].toStdString());
    EXPECT_EQ(offer["to"], "700800900");
    EXPECT_EQ(offer["type"], "offer");
    const ordered_json description = ordered_json::parse(offer["payload"].get<std::string>());
    EXPECT_EQ(description["type"], "offer");
    EXPECT_EQ(QString::fromStdString(description["sdp"].get<std::string>()), sdp);

    const ordered_json candidate = ordered_json::parse(hub.Frames[1].toStdString());
    EXPECT_EQ(candidate["type"], "candidate");
    const ordered_json payload = ordered_json::parse(candidate["payload"].get<std::string>());
    ASSERT_TRUE(payload["label"].is_number_integer());
    EXPECT_EQ(payload["label"], 0);
    EXPECT_EQ(payload["id"], "video0");
}

TEST(RtcClientEventHandlers, TheReportGivesTheRoute) {
    const struct {
        const char* name;
        QString report;
        std::optional<QString> route;
    } cases[] = {
        {"host remote candidate",
         Report({{"T01", "selectedCandidatePairId", "CP1"},
                 {"CP1", "localCandidateId", "L1"},
                 {"CP1", "remoteCandidateId", "R1"},
                 {"R2", "candidateType", "relay"},
                 {"R1", "ip", "127.0.0.1"},
                 {"R1", "candidateType", "host"}}),
         QStringLiteral("P2P")},
        {"relay remote candidate",
         Report({{"T01", "selectedCandidatePairId", "CP2"},
                 {"CP1", "remoteCandidateId", "R1"},
                 {"CP2", "remoteCandidateId", "R2"},
                 {"R1", "candidateType", "host"},
                 {"R2", "candidateType", "relay"}}),
         QStringLiteral("TURN")},
        {"remote candidate without type", Report({{"T01", "selectedCandidatePairId", "CP1"}, {"CP1", "remoteCandidateId", "R1"}}),
         QStringLiteral("TURN")},
        {"no selected pair", Report({{"CP1", "remoteCandidateId", "R1"}, {"R1", "candidateType", "host"}}), std::nullopt},
        {"selected pair without remote candidate", Report({{"T01", "selectedCandidatePairId", "CP9"}, {"CP1", "remoteCandidateId", "R1"}}),
         std::nullopt},
        {"a plain item's value", QStringLiteral("1234"), std::nullopt},
        {"no JSON", QStringLiteral("{\"stats\":["), std::nullopt},
        {"members not a list", QStringLiteral("{\"stats\":{\"id\":1}}"), std::nullopt},
        {"members of other kinds", QStringLiteral("{\"stats\":[1,null,{\"memberName\":5,\"value\":[]}]}"), std::nullopt},
        {"empty object", QStringLiteral("{}"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectionRouteOfReport(c.report), c.route);
    }
}

TEST(RtcClientEventHandlers, OnlyAReportWithARouteReachesTheViewer) {
    RecordingHub hub;
    QStringList routes;
    RtcClientEventHandlers handlers(
        {.hub = &hub, .setRemoteCandidateType = [&](const QString& peer, const QString& route) { routes << peer + QLatin1Char(' ') + route; }});
    handlers.rtcClientGetStats(QStringLiteral("1"), QStringLiteral("42"));
    handlers.rtcClientGetStats(QStringLiteral("1"), Report({{"CP1", "remoteCandidateId", "R1"}}));
    handlers.rtcClientGetStats(QStringLiteral("1"), Report({{"T", "selectedCandidatePairId", "CP1"},
                                                            {"CP1", "remoteCandidateId", "R1"},
                                                            {"R1", "candidateType", "host"}}));
    EXPECT_EQ(routes, QStringList{QStringLiteral("1 P2P")});
    EXPECT_TRUE(hub.Frames.isEmpty());
}

TEST(RtcClientEventHandlers, TheWorkstationLocksOnlyWhenTheLastControllerLeavesWithTheSettingOn) {
    const struct {
        bool setting;
        int left;
        int locks;
    } cases[] = {{true, 0, 1}, {true, 1, 0}, {true, 3, 0}, {false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.left);
        GV_BlockScreenOnEndSession = c.setting;
        RecordingLock lock;
        LockScreenAtEndOfSession(c.left, lock);
        EXPECT_EQ(lock.Locks, c.locks);
    }
    GV_BlockScreenOnEndSession = false;
}
