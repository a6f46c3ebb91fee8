#pragma once
// A controller as the desktop-control component lists it once admitted: the window tests put one
// in its list straight away instead of admitting a real peer.

#include "desktopcontrol/control_pc.h"

#include <QString>

inline IControlPCPtr SampleController(const QString& Id) {
    return TControlPC::Create({.id = Id,
                               .ip = QStringLiteral("198.51.100.4"),
                               .ip_lan = QStringLiteral("10.0.0.4"),
                               .computer_name = QStringLiteral("WS-04"),
                               .computer_descr = QString(),
                               .organizzation = QString(),
                               .versionRemote = QStringLiteral("4.7.4.6"),
                               .Device = QStringLiteral("PC"),
                               .FullVersionRemote = 40704006});
}
