#include "apps/desktopviewer/viewer_connection_route.h"

#include "foundation/outside_json_reader.h"
#include "server/stats_report_route.h"

namespace {

using nlohmann::ordered_json;

struct CandidateFacts {
    QString type, ip, protocol;
};

CandidateFacts Candidate(const ordered_json& members, const QString& id) {
    if (id.isEmpty())
        return {};
    QString ip = StatsReportMemberValue(members, id, "ip");
    if (ip.isEmpty())
        ip = StatsReportMemberValue(members, id, "address");
    return {StatsReportMemberValue(members, id, "candidateType"), ip, StatsReportMemberValue(members, id, "protocol")};
}

}  // namespace

std::optional<ViewerConnectionRoute> ViewerConnectionRouteOfReport(const QString& report) {
    const OutsideJsonRead read = ReadOutsideJson(report.toUtf8().toStdString());
    const ordered_json* members = read.value ? StatsReportMembers(*read.value) : nullptr;
    if (!members)
        return std::nullopt;
    const QString pair = StatsReportMemberValue(*members, QString(), "selectedCandidatePairId");
    if (pair.isEmpty())
        return std::nullopt;
    const QString remoteId = StatsReportMemberValue(*members, pair, "remoteCandidateId");
    if (remoteId.isEmpty())
        return std::nullopt;
    const CandidateFacts remote = Candidate(*members, remoteId);
    const CandidateFacts local = Candidate(*members, StatsReportMemberValue(*members, pair, "localCandidateId"));
    return ViewerConnectionRoute{.RemoteIP = remote.ip,
                                 .RemoteCandidateType = remote.type,
                                 .RemoteCandidateIp = remote.ip,
                                 .RemoteCandidateProtocol = remote.protocol,
                                 .LocalCandidateType = local.type,
                                 .LocalCandidateIp = local.ip,
                                 .LocalCandidateProtocol = local.protocol};
}
