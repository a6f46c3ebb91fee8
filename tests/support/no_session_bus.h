#pragma once
// Test programs, and every program they start, find no session bus: the address names a socket
// that is not there, so a connection fails at once. Left unset, a Qt program on an X display has
// libdbus "autolaunch" a bus: it forks the launcher from a process whose other threads are busy,
// and the child allocates before its exec. Under the address sanitizer that child can wait forever
// on an allocator lock another thread held at the fork, and the program's main thread waits for
// the bus behind it: a desktop viewer hung so before it read its first line. A test that needs a
// bus starts its own and names it to the programs it starts.

#include <cstdlib>

inline void UseNoSessionBus() { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-test-session-bus", 1); }
