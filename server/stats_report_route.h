#pragma once
// The connection route a statistics report gives: {"stats":[{"id","memberName","value"},...]},
// the members under the report's top-level element. The selected pair's remote candidate is
// "P2P" when its type is "host", else "TURN" (also without a type). Nothing when the text is no
// report or names no selected pair or remote candidate. Outside text; never throws; any thread.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

std::optional<QString> ConnectionRouteOfReport(const QString& report);

// The walk's two steps, for other readers of a report: the members under its top-level element
// (null when there are none), and the value of the first member named `name`, of the object `id`
// when given (a null id: any object); empty when there is none.
const nlohmann::ordered_json* StatsReportMembers(const nlohmann::ordered_json& report);
QString StatsReportMemberValue(const nlohmann::ordered_json& members, const QString& id, const char* name);
