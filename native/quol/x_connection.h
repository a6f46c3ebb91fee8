#pragma once
// The library's own X connections: guarded ones (platform/x_guarded_display.h), so a lost server
// is logged and survived: the connection stays dead, every later call on it fails, and `lost`
// (when given) turns true so the owner can stop using it.

#include <atomic>
#include <string>

struct _XDisplay;

namespace quol {

// Opens displayName (DISPLAY when empty); nullptr when it cannot be opened (logged with `who`).
_XDisplay* OpenXConnection(const std::string& displayName, const char* who, std::atomic<bool>* lost = nullptr);
// Closes a connection made by OpenXConnection, lost or not.
void CloseXConnection(_XDisplay* display);

}  // namespace quol
