#include "server/stats_report_route.h"

#include "foundation/outside_json_reader.h"

namespace {

using nlohmann::ordered_json;

// A member's "value" as text; empty for any other kind.
QString TextOf(const ordered_json& member, const char* key) {
    const auto found = member.find(key);
    return found != member.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

const ordered_json* StatsReportMembers(const ordered_json& report) {
    if (!report.is_object() || report.empty())
        return nullptr;
    const ordered_json& members = report.begin().value();
    return members.is_array() ? &members : nullptr;
}

QString StatsReportMemberValue(const ordered_json& members, const QString& id, const char* name) {
    for (const ordered_json& member : members) {
        if (!member.is_object() || TextOf(member, "memberName") != QLatin1String(name))
            continue;
        if (id.isNull() || TextOf(member, "id") == id)
            return TextOf(member, "value");
    }
    return {};
}

std::optional<QString> ConnectionRouteOfReport(const QString& report) {
    const OutsideJsonRead read = ReadOutsideJson(report.toUtf8().toStdString());
    if (!read.value)
        return std::nullopt;
    const ordered_json* members = StatsReportMembers(*read.value);
    if (!members)
        return std::nullopt;
    const QString pair = StatsReportMemberValue(*members, QString(), "selectedCandidatePairId");
    if (pair.isEmpty())
        return std::nullopt;
    const QString remote = StatsReportMemberValue(*members, pair, "remoteCandidateId");
    if (remote.isEmpty())
        return std::nullopt;
    const QString type = StatsReportMemberValue(*members, remote, "candidateType");
    return type == QLatin1String("host") ? QStringLiteral("P2P") : QStringLiteral("TURN");
}

