#pragma once
// Whether the server announces a newer program version, and the update check that asks it.

#include "foundation/custom_types.h"

#include <cstdint>

// Major followed by minor, release and build in three digits each: 4.8.0.0 is 4,008,000,000.
int64_t ProgramVersionOrder(const CT_ProgramVersionInfo& Version);

// GV_ProgramVersion is below GV_LatestVersion.
bool GF_IsNewVersionAvailable();

// False on the beta channel; else the latest announced version is below GV_ProgramVersion.
bool GF_IsDowngradeAvailable();

// Asks the web API for the latest version (a worker of the server hooks, polled every half second
// while the thread's events keep running), stores its record, number and link in GV_LatestVersion,
// GV_LatestVersionNumber and GV_UpdateLink, and returns its priority when it is newer than the own
// version, else -1. A failure is logged (forced) and gives -1; the worker is freed in every case.
// Main thread.
int GF_ControlUpdate();
