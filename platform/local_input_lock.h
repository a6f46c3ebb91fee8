#pragma once
// Plays the role of the low-level keyboard and mouse hooks that swallow the local user's input
// while a controller works on the host: here XInput2 switches off ("Device Enabled" 0) every
// keyboard and pointer device of the session's display except the XTEST devices, through which
// the program's own injected input arrives.
//
// Unlike a hook, a switched-off device outlives the process that switched it off. A guard (a
// child process watching this one through a pipe) switches the devices back on when this process
// ends without unlocking, whatever ended it.

#include <QString>
#include <memory>

class ILocalInputLock {
public:
    virtual ~ILocalInputLock() = default;
    // Switches off every enabled slave keyboard and pointer of displayName (DISPLAY when empty)
    // except the XTEST ones and remembers which. True when the display answered, also with
    // nothing to switch off; locking again while locked changes nothing. Any thread, one at a time.
    virtual bool lock(const QString& displayName) = 0;
    // Switches back on exactly the devices lock switched off, and ends the guard. Nothing when
    // not locked; a display gone meanwhile is logged.
    virtual void unlock() = 0;
    virtual bool locked() const = 0;
    // The destructor unlocks.
    static std::unique_ptr<ILocalInputLock> create();
};
