#pragma once
// The connection route a statistics report gives: {"stats":[{"id","memberName","value"},...]},
// the members under the report's top-level element. The selected pair's remote candidate is
// "P2P" when its type is "host", else "TURN" (also without a type). Nothing when the text is no
// report or names no selected pair or remote candidate. Outside text; never throws; any thread.

#include <QString>
#include <optional>

std::optional<QString> ConnectionRouteOfReport(const QString& report);
