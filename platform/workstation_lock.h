#pragma once
// Locks the user's session (LockWorkStation): the session manager's lock first, the screen
// saver's lock when that is unavailable. Tests put a recording stand-in in its place.

#include <memory>

class IWorkstationLock {
public:
    virtual ~IWorkstationLock() = default;
    // True when one of the locks was accepted. Blocks until the command ends. Any thread.
    virtual bool LockWorkStation() = 0;
    static std::unique_ptr<IWorkstationLock> create();
};
