#pragma once
// The switch "Enable Windows notifications" decides at once, saved or not, whether the tray
// balloons show: its state is offered to the companion messages, which may ask from any thread,
// through a copy kept as the switch changes. Offered while Context lives.
//
// Threads: main thread; the published state is read from any thread.

class QAbstractButton;
class QObject;

void PublishWindowsNotificationsSwitch(QAbstractButton* Toggle, QObject* Context);
