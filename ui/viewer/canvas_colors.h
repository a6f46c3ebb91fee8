#pragma once
// Stored canvas colours (TColor: 0x00BBGGRR, or 0xFF0000nn for system colour nn) as Qt colours;
// the system colours read the application's palette. Main thread.

#include "foundation/canvas_options.h"

#include <QColor>

QColor QColorOfTColor(TColor Color);
