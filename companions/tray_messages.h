#pragma once
// The pipe bridge's tray icon: balloons and the tray menu (RESTICHICON). Any thread.

#include <QString>
#include <cstdint>

// A tray balloon through the bridge (REQTISHOW), only while the main window's switch "Enable
// Windows notifications" is on; with the switch on and no bridge started only a log line is
// written. Icon "bi_none" or "bi_info", iconindex -1 when none.
void GF_ShowTrayIconBalloon(const QString& title, const QString& text, int32_t iconindex, const QString& icon);
// The balloon of another instance's wake-up (WAKEUPNEO "REOPEN"): program name and version as the
// title, "@1 is already running " translated as the text.
void ShowAlreadyRunningBalloon();

// RESTICHICON: the tray menu's four entries (open, unattended access, logout, hide or quit) with
// their translated labels and states, then "pid" and "MYHWND". Sent when the bridge registers and
// whenever the window refreshes its account labels; what the pipe server answered.
bool GF_SetPipeAppTrayIconMenu();
