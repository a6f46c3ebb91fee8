#pragma once
// The pipe bridge publishes its process id in shared memory, one section a session user (the
// section's Windows name + "-" + the user's uid), as 4 little-endian bytes.

#include <QString>
#include <cstdint>

// The section name the bridge uses (without the user's part).
inline constexpr char kPipeBridgePidSection[] = "Local\\RemotePipeBridgePid";

// The id published under Name for the session user (the process's own user when none is known);
// 0 when there is no such section, it is shorter than 4 bytes, or that process no longer runs
// (a crashed bridge leaves its section behind). Any thread.
uint32_t ReadSharedPid(const QString& Name);
