#pragma once
// The process's local input lock: LocalInputLocked of the unit state and the devices behind it
// (platform/local_input_lock.h). Where Windows keeps hooks installed and lets them consult the
// flag, X switches the local devices off and on; the flag follows what was asked.

class ILocalInputLock;

namespace LocalInputBlocker {

// Switches the local input of the calling thread's display off and sets LocalInputLocked; a
// failure of the platform is logged there and the flag is set all the same. Any thread.
void Lock();
// Switches back on what Lock switched off and clears LocalInputLocked. Any thread.
void Unlock();
// Tests replace the platform lock; null restores the system one. The caller keeps ownership and
// unlocks before giving it back.
void SetPlatform(ILocalInputLock* Lock);

}  // namespace LocalInputBlocker
