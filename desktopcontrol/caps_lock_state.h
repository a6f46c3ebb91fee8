#pragma once
// Caps Lock as the cursor feed reports it, read on an X connection of the feed's own to the
// session's display. The connection is a guarded one: when the X server goes away the reader
// turns Lost and every later reading is false, and the process goes on.

#include <QString>
#include <atomic>

struct _XDisplay;

class TCapsLockState {
public:
    // Opens DisplayName (the thread's session display when empty); a display that does not open
    // leaves the reader without one: every reading is false, and it is not Lost.
    explicit TCapsLockState(const QString& DisplayName = {});
    ~TCapsLockState();
    TCapsLockState(const TCapsLockState&) = delete;
    TCapsLockState& operator=(const TCapsLockState&) = delete;

    // Caps Lock is locked on and its key is not held down at this moment.
    bool Active();
    bool Opened() const { return FDisplay != nullptr; }
    // The display's server went away since the reader opened it.
    bool Lost() const { return FLost.load(); }

private:
    _XDisplay* FDisplay = nullptr;
    std::atomic<bool> FLost{false};
    unsigned char FCapsKeyCode = 0;
};
