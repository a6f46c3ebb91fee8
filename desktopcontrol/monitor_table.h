#pragma once
// The session component's table of the local monitors with the display modes each accepts, built
// from the platform's enumeration (platform/display_configuration.h) so that its numbering is the
// one the capture uses. The X server is not trusted: a mode without size is left out, a monitor's
// size is never negative.

#include "desktopcontrol/desktop_control_types.h"
#include "platform/display_configuration.h"

#include <QPoint>
#include <vector>

// One entry per monitor, in the enumeration's order: id = its position, the monitor's name, its
// area's size, its primary flag, and its modes: modes of equal size join into one, whose
// Frequences gather the rates in enumeration order (each once, an unknown rate not at all) and
// whose BitMode is the depth of the first; a monitor without outputs offers none.
std::vector<ZRTCMonitor> BuildMonitorTable(const std::vector<MonitorModes>& Monitors);

// The modes of a monitor as offered to a controller: index as decimal text, width "x" height.
std::vector<TZRTCScreenResolution> ScreenResolutionsOf(const ZRTCMonitor& Monitor);

// A point of the streamed picture on the desktop: the offset of the streamed monitor (Streamed,
// among the display's monitors) added; unchanged when that monitor is not there.
QPoint PointOnStreamedMonitor(IDisplayConfiguration& Displays, int32_t Streamed, int32_t X, int32_t Y);
