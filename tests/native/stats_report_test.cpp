#include "native/quol/stats_report.h"
#include "tests/native/engine_peer_pair.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <map>

using quol::StatsReport;

namespace {

// Every item is one field of an entry: each entry here has one besides id, type and time stamp.
GstStructure* entry(const char* id, GstWebRTCStatsType type) {
    return gst_structure_new(id, "id", G_TYPE_STRING, id, "type", GST_TYPE_WEBRTC_STATS_TYPE, type, "timestamp",
                             G_TYPE_DOUBLE, 12.5, "priority", G_TYPE_UINT, 100u, nullptr);
}

void add(GstStructure* reply, GstStructure* item) {
    gst_structure_set(reply, gst_structure_get_name(item), GST_TYPE_STRUCTURE, item, nullptr);
    gst_structure_free(item);
}

}  // namespace

TEST(StatsReport, CandidatesTakeTheirSideFromTheSelectedPairNotFromWebrtcbin) {
    gst_init(nullptr, nullptr);
    GstStructure* reply = gst_structure_new_empty("application/x-webrtc-stats");
    GstStructure* pair = entry("pair", GST_WEBRTC_STATS_CANDIDATE_PAIR);
    gst_structure_set(pair, "local-candidate-id", G_TYPE_STRING, "ours", "remote-candidate-id", G_TYPE_STRING,
                      "theirs", nullptr);
    add(reply, pair);
    // webrtcbin 1.22 writes the two candidate entries with each other's type.
    GstStructure* ours = entry("ours", GST_WEBRTC_STATS_REMOTE_CANDIDATE);
    gst_structure_set(ours, "port", G_TYPE_UINT, 40000u, "is-remote", G_TYPE_BOOLEAN, FALSE, nullptr);
    add(reply, ours);
    add(reply, entry("theirs", GST_WEBRTC_STATS_LOCAL_CANDIDATE));
    add(reply, entry("elsewhere", GST_WEBRTC_STATS_LOCAL_CANDIDATE));

    std::map<std::string, std::string> typeOf;
    std::map<std::string, std::string> values;
    for (const auto& item : StatsReport::items(reply)) {
        typeOf[item.id] = item.type;
        values[item.id + "." + item.key] = item.value;
        EXPECT_GT(item.timestamp, 1600000000000000);
    }
    gst_structure_free(reply);
    EXPECT_EQ(typeOf["ours"], "local-candidate");
    EXPECT_EQ(typeOf["theirs"], "remote-candidate");
    EXPECT_EQ(typeOf["elsewhere"], "local-candidate");  // named by no pair: kept as written
    EXPECT_EQ(typeOf["pair"], "candidate-pair");
    EXPECT_EQ(values["ours.port"], "40000");
    EXPECT_EQ(values["ours.isRemote"], "false");
    EXPECT_EQ(values["pair.localCandidateId"], "ours");
}

TEST(StatsReport, MembersTakeTheirStandardNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"local-candidate-id", "localCandidateId"}, {"candidate-type", "candidateType"},
        {"round-trip-time", "roundTripTime"},      {"packets-lost", "packetsLost"},
        {"ssrc", "ssrc"},                          {"-odd--name-", "oddName"},
    };
    for (const auto& [webrtcbin, standard] : cases)
        EXPECT_EQ(StatsReport::memberName(webrtcbin), standard) << webrtcbin;
}

TEST(StatsReport, TheTransportNamesTheSelectedPairAndTheReportHoldsEveryItemAsJson) {
    std::vector<quol::StatsItem> items = {
        {"pair", 1, "candidate-pair", "localCandidateId", "ours"},
        {"pair", 1, "candidate-pair", "remoteCandidateId", "theirs"},
        {"theirs", 1, "remote-candidate", "candidateType", "host"},
        {"theirs", 1, "remote-candidate", "ip", "127.0.0.1"},
        {"channel", 1, "data-channel", "label", "quote \" back\\slash\ttab\x01"},
    };
    StatsReport::complete(items);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[5].type, "transport");
    EXPECT_EQ(items[5].key, "selectedCandidatePairId");
    EXPECT_EQ(items[5].value, "pair");
    EXPECT_EQ(items[6].type, "report");
    EXPECT_EQ(items[6].key, "report");
    const auto route = quol_test::EnginePeerPair::selectedRoute(items);
    EXPECT_EQ(route.candidateType, "host");
    EXPECT_EQ(route.ip, "127.0.0.1");
    // Every text survives the JSON unchanged.
    const QJsonArray stats =
        QJsonDocument::fromJson(QByteArray::fromStdString(items[6].value)).object().value("stats").toArray();
    ASSERT_EQ(stats.size(), 6);
    EXPECT_EQ(stats[4].toObject().value("value").toString().toStdString(), items[4].value);
}

TEST(StatsReport, ATransportWebrtcbinReportedGetsTheSelectedPairAddedToIt) {
    std::vector<quol::StatsItem> items = {
        {"transport_1", 1, "transport", "bytesSent", "10"},
        {"pair", 1, "candidate-pair", "localCandidateId", "ours"},
    };
    StatsReport::complete(items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2].id, "transport_1");
    EXPECT_EQ(items[2].key, "selectedCandidatePairId");
}

TEST(StatsReport, ARelayCandidateOfOursNamesItsRelayAndNoCandidateReadsRelayProtocolNone) {
    gst_init(nullptr, nullptr);
    GstStructure* reply = gst_structure_new_empty("application/x-webrtc-stats");
    GstStructure* pair = entry("pair", GST_WEBRTC_STATS_CANDIDATE_PAIR);
    gst_structure_set(pair, "local-candidate-id", G_TYPE_STRING, "ours", "remote-candidate-id", G_TYPE_STRING,
                      "theirs", nullptr);
    add(reply, pair);
    // As webrtcbin 1.22 writes them: "none" for every relay protocol, the relay's bare address.
    for (const char* id : {"ours", "theirs"}) {
        GstStructure* candidate = entry(id, GST_WEBRTC_STATS_LOCAL_CANDIDATE);
        gst_structure_set(candidate, "candidate-type", G_TYPE_STRING, "relay", "relay-protocol", G_TYPE_STRING, "none",
                          "url", G_TYPE_STRING, "127.0.0.2", nullptr);
        add(reply, candidate);
    }
    const std::vector<quol::RelayServerFacts> relays = {{"127.0.0.1", "turn:127.0.0.1:3478", "udp"},
                                                        {"127.0.0.2", "turn:localhost:5349?transport=tcp", "tcp"}};
    std::map<std::string, std::string> values;
    for (const auto& item : StatsReport::items(reply, relays))
        values[item.id + "." + item.key] = item.value;
    gst_structure_free(reply);
    EXPECT_EQ(values["ours.relayProtocol"], "tcp");
    EXPECT_EQ(values["ours.url"], "turn:localhost:5349?transport=tcp");
    EXPECT_EQ(values.count("theirs.relayProtocol"), 0u) << "unknown for the peer's candidate";
    EXPECT_EQ(values["theirs.url"], "127.0.0.2");
}
