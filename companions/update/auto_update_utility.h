#pragma once
// The update the management console orders with "-RUNAUTOUPDATE" and a control value: checked,
// downloaded, verified and unpacked before any window exists, then the updater started with
// administrator rights. The process ends only when the updater really started; any failure is
// logged and the program starts as usual, so that the host does not drop off-line.

#include <QString>

class IElevationBroker;

class TAutoUpdateUtility {
public:
    QString _linkUpdate;
    QString _sDestFile;
    QString _failure;  // why AU_RunAutoUpdate or AU_LaunchUpdate gave false

    // Downloads, verifies and unpacks the package of _linkUpdate into the dated folder; sets
    // _sDestFile. True when the updater is in place. Logs every step (forced). Main thread.
    bool AU_RunAutoUpdate();
    // Starts the updater beside _sDestFile with the console road's arguments and administrator
    // rights (StartUpdaterElevated); true when it started. A null broker is the system's.
    bool AU_LaunchUpdate(IElevationBroker* Broker = nullptr);
};

// GF_AutoUpdateFromConsole: true when the control value (the third argument) matches and the
// console is allowed, and the updater started; the process then ends. Main thread, before the
// main window exists.
bool RunAutoUpdateFromConsole(IElevationBroker* Broker = nullptr);

// Why the update the console ordered at this start did not happen, for the main window to show;
// empty when none was ordered (or the control value did not match). Main thread.
QString ConsoleUpdateFailure();
