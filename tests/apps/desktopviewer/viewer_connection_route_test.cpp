// The route a statistics report names, as the native library writes its reports.

#include "apps/desktopviewer/viewer_connection_route.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString Member(const char* id, const char* name, const char* value) {
    return QStringLiteral("{\"id\":\"%1\",\"memberName\":\"%2\",\"value\":\"%3\"}")
        .arg(QLatin1String(id), QLatin1String(name), QLatin1String(value));
}

QString Report(const QStringList& members) { return QStringLiteral("{\"stats\":[") + members.join(QLatin1Char(',')) + "]}"; }

const QStringList kRelayed = {
    Member("local-1", "candidateType", "host"),    Member("local-1", "ip", "10.0.0.2"),
    Member("local-2", "candidateType", "relay"),   Member("local-2", "address", "192.0.2.7"),
    Member("local-2", "protocol", "udp"),          Member("remote-9", "candidateType", "srflx"),
    Member("remote-9", "ip", "198.51.100.4"),      Member("remote-9", "protocol", "udp"),
    Member("pair-1", "localCandidateId", "local-2"), Member("pair-1", "remoteCandidateId", "remote-9"),
    Member("transport", "selectedCandidatePairId", "pair-1")};

TEST(ViewerConnectionRoute, TakesTheSelectedPairsCandidates) {
    const std::optional<ViewerConnectionRoute> route = ViewerConnectionRouteOfReport(Report(kRelayed));
    ASSERT_TRUE(route);
    EXPECT_EQ(route->RemoteCandidateType, QStringLiteral("srflx"));
    EXPECT_EQ(route->RemoteCandidateIp, QStringLiteral("198.51.100.4"));
    EXPECT_EQ(route->RemoteIP, QStringLiteral("198.51.100.4"));
    EXPECT_EQ(route->RemoteCandidateProtocol, QStringLiteral("udp"));
    EXPECT_EQ(route->LocalCandidateType, QStringLiteral("relay"));
    EXPECT_EQ(route->LocalCandidateIp, QStringLiteral("192.0.2.7"));  // "address" where no "ip" is given
    EXPECT_EQ(route->LocalCandidateProtocol, QStringLiteral("udp"));
}

TEST(ViewerConnectionRoute, NothingWithoutASelectedPairOrFromWhatIsNoReport) {
    QStringList noPair = kRelayed;
    noPair.removeLast();
    QStringList noRemote = kRelayed;
    noRemote.removeAt(9);
    const QStringList texts = {Report(noPair), Report(noRemote), QStringLiteral("{\"stats\":{}}"), QStringLiteral("[]"),
                               QStringLiteral("{\"stats\":[1,2]}"), QStringLiteral("{"), QString()};
    for (const QString& text : texts)
        EXPECT_FALSE(ViewerConnectionRouteOfReport(text)) << text.toStdString();
}

}  // namespace
