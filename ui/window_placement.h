#pragma once
// The main window's size and place, kept per user (configuration value "MainWindowGeometry" of
// the user's database) and always fitted into the screen the window opens on: a window that was
// larger than today's screen, or placed on a screen that is gone, comes back whole on this one.
//
// Threads: main thread.

#include <QRect>
#include <QSize>

class QWidget;
class TDBUser;

// Wanted moved and shrunk, as little as needed, into Available; never below Minimum unless
// Available itself is smaller.
QRect FitIntoScreen(const QRect& Wanted, const QRect& Available, const QSize& Minimum);

// Before the first show: the user's last size and place, else Default centred; either fitted into
// the screen. UserDB may be null (no user settings: Default centred).
void RestoreWindowPlacement(QWidget& Window, TDBUser* UserDB, const QSize& Default);
// When the window closes or hides for good. UserDB may be null (nothing kept).
void SaveWindowPlacement(const QWidget& Window, TDBUser* UserDB);
