#pragma once
// The texts of the host's monitor and status messages to its controllers (peer text commands:
// every field closed by a bar, except where a message says otherwise).

#include "desktopcontrol/desktop_control_types.h"

#include <QString>
#include <vector>

// "|MonRes|" + i ":" w "x" h "<" per mode + "|", e.g. |MonRes|0:1920x1080<1:1280x720<|
QString MonitorResolutionsMessage(const std::vector<TZRTCScreenResolution>& Modes);
// "|ICHMonRes|" w "|" h, no bar after h.
QString ChangeResolutionMessage(int32_t Width, int32_t Height);
// "|MonCHA|" count "|" active "|".
QString MonitorsChangedMessage(int32_t Count, int32_t Active);
// "|GUI|" or "|NoGUI|", then "NoExp" when the desktop shell runs and "Exp" when it does not.
QString GUIStatusMessage(bool DesktopShown, bool ShellRunning);
// "|CORIGHTS|" v "|" f "|" p "|", each "1" or "0".
QString RightsMessage(bool OnlyViewing, bool ShareFiles, bool PrivateMode);
// "|PRVMode|" status "|".
QString PrivacyModeMessage(const QString& Status);

inline const QString kActiveMonitorChangedMessage = QStringLiteral("|CHMon|");
inline const QString kPowerOffMonitorMessage = QStringLiteral("|PowerOFFMon|");
inline const QString kPowerOnMonitorMessage = QStringLiteral("|PowerONMon|");
