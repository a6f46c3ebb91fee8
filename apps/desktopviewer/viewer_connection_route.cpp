#include "apps/desktopviewer/viewer_connection_route.h"

#include "foundation/outside_json_reader.h"

namespace {

using nlohmann::ordered_json;

QString TextOf(const ordered_json& member, const char* key) {
    const auto found = member.find(key);
    return found != member.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The value of the first member named `name`, of the object `id` when given.
QString MemberValue(const ordered_json& members, const QString& id, const char* name) {
    for (const ordered_json& member : members) {
        if (!member.is_object() || TextOf(member, "memberName") != QLatin1String(name))
            continue;
        if (id.isNull() || TextOf(member, "id") == id)
            return TextOf(member, "value");
    }
    return {};
}

struct CandidateFacts {
    QString type, ip, protocol;
};

CandidateFacts Candidate(const ordered_json& members, const QString& id) {
    if (id.isEmpty())
        return {};
    QString ip = MemberValue(members, id, "ip");
    if (ip.isEmpty())
        ip = MemberValue(members, id, "address");
    return {MemberValue(members, id, "candidateType"), ip, MemberValue(members, id, "protocol")};
}

}  // namespace

std::optional<ViewerConnectionRoute> ViewerConnectionRouteOfReport(const QString& report) {
    const OutsideJsonRead read = ReadOutsideJson(report.toUtf8().toStdString());
    if (!read.value || !read.value->is_object() || read.value->empty())
        return std::nullopt;
    const ordered_json& members = read.value->begin().value();
    if (!members.is_array())
        return std::nullopt;
    const QString pair = MemberValue(members, QString(), "selectedCandidatePairId");
    if (pair.isEmpty())
        return std::nullopt;
    const QString remoteId = MemberValue(members, pair, "remoteCandidateId");
    if (remoteId.isEmpty())
        return std::nullopt;
    const CandidateFacts remote = Candidate(members, remoteId);
    const CandidateFacts local = Candidate(members, MemberValue(members, pair, "localCandidateId"));
    return ViewerConnectionRoute{.RemoteIP = remote.ip,
                                 .RemoteCandidateType = remote.type,
                                 .RemoteCandidateIp = remote.ip,
                                 .RemoteCandidateProtocol = remote.protocol,
                                 .LocalCandidateType = local.type,
                                 .LocalCandidateIp = local.ip,
                                 .LocalCandidateProtocol = local.protocol};
}
