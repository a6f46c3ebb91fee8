#pragma once
// Display modes with real timings added to a test's Xvfb, and a fresh look at its screen size.
// Xvfb's own start mode has no timing; the added ones show real refresh rates, and Xvfb switches
// among them up to its start size (start it at 1920x1080 for these).

#include "tests/support/x_command.h"

#include <QSize>
#include <QString>

// 1920x1080 at 60 Hz, 1920x1080 at 59 Hz, 1280x720 at 60 Hz, in that order, on output "screen".
inline bool AddTestModes(const QString& display) {
    const QStringList modes[] = {
        {QStringLiteral("zr1080p60"), QStringLiteral("148.5"), QStringLiteral("1920"), QStringLiteral("2008"),
         QStringLiteral("2052"), QStringLiteral("2200"), QStringLiteral("1080"), QStringLiteral("1084"),
         QStringLiteral("1089"), QStringLiteral("1125")},
        {QStringLiteral("zr1080p59"), QStringLiteral("146.025"), QStringLiteral("1920"), QStringLiteral("2008"),
         QStringLiteral("2052"), QStringLiteral("2200"), QStringLiteral("1080"), QStringLiteral("1084"),
         QStringLiteral("1089"), QStringLiteral("1125")},
        {QStringLiteral("zr720p60"), QStringLiteral("74.25"), QStringLiteral("1280"), QStringLiteral("1390"),
         QStringLiteral("1430"), QStringLiteral("1650"), QStringLiteral("720"), QStringLiteral("725"),
         QStringLiteral("730"), QStringLiteral("750")},
    };
    for (const QStringList& mode : modes) {
        if (!RunXCommand(display, QStringLiteral("xrandr"), QStringList{QStringLiteral("--newmode")} + mode) ||
            !RunXCommand(display, QStringLiteral("xrandr"),
                         {QStringLiteral("--addmode"), QStringLiteral("screen"), mode.front()}))
            return false;
    }
    return true;
}

// The screen's size as a client connecting now sees it; empty when the display does not answer.
QSize CurrentScreenSize(const QString& display);
