#pragma once
// The guard of the local input lock: a child process that switches input devices back on when
// the program ends without unlocking (a crash, SIGKILL). It is forked, not started from a file, so
// that it exists wherever the program runs; being the child of a process with threads, it makes
// only system calls: the X requests it will send are prepared here, on a connection of its own
// that it inherits, and it sends them when the pipe from its parent reads end-of-file.

#include <QString>
#include <memory>
#include <sys/types.h>
#include <vector>

class XDisplayConnection;

class InputDeviceGuard {
public:
    InputDeviceGuard();
    ~InputDeviceGuard();  // stop()
    InputDeviceGuard(const InputDeviceGuard&) = delete;
    InputDeviceGuard& operator=(const InputDeviceGuard&) = delete;

    // Starts watching over the devices of displayName; false (logged) when the display, its
    // XInput extension or the fork fails.
    bool start(const QString& displayName, const std::vector<int>& deviceIds);
    // Ends the guard without letting it act (by its pid) and reaps it.
    void stop();
    pid_t pid() const { return FPid; }

private:
    pid_t FPid = -1;
    int FPipeWrite = -1;
    std::unique_ptr<XDisplayConnection> FConnection;
};
