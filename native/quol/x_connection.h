#pragma once
// The library's own X connections: opened and closed under the process-wide XRandR lock, their
// errors answered here instead of by the program's handlers, and a lost server survived.
//
// Xlib's default answer to a lost connection is exit() on whatever thread noticed it, with every
// other thread of the program still running. On our connections the handlers return instead:
// the connection stays dead, every later call on it fails, and `lost` (when given) turns true so
// the owner can stop using it.

#include <atomic>
#include <string>

struct _XDisplay;

namespace quol {

// Opens displayName (DISPLAY when empty); nullptr when it cannot be opened (logged with `who`).
_XDisplay* OpenXConnection(const std::string& displayName, const char* who, std::atomic<bool>* lost = nullptr);
// Closes a connection made by OpenXConnection, lost or not.
void CloseXConnection(_XDisplay* display);

}  // namespace quol
