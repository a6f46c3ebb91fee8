#pragma once
// Runs the elevation launcher (behind an authorisation command such as pkexec, or directly) and
// reads its report.

#include "platform/elevation_broker.h"

// commandPrefix: what runs the launcher, e.g. {"pkexec"}; empty runs it directly.
ElevationResult SpawnThroughLauncher(const QStringList& commandPrefix, const QString& launcherPath,
                                     const ElevationRequest& request);
// The launcher beside the running executable.
QString DefaultElevationLauncherPath();
