#pragma once
// The route of a connection as a statistics report tells it ({"stats":[{"id","memberName",
// "value"},...]}, the members under the report's top-level element): the transport's selected
// candidate pair, then that pair's local and remote candidates, each with its type, address and
// protocol. Nothing when the text is no report or names no selected pair with a remote candidate.
// Outside text; never throws; any thread.

#include "apps/desktopviewer/viewer_request_lines.h"

#include <QString>
#include <optional>

std::optional<ViewerConnectionRoute> ViewerConnectionRouteOfReport(const QString& report);
