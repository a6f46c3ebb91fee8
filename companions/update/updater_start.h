#pragma once
// Starting the updater with administrator rights.

#include <QString>

class IElevationBroker;

// Through WF_RunAsAdmin (the authorisation prompt; a given broker in its place), unless this
// process already has administrator rights: then the updater is started directly, as the "runas"
// verb of an elevated process starts it without asking. True when it started. Main thread.
bool StartUpdaterElevated(const QString& Program, const QString& Parameters, IElevationBroker* Broker);
