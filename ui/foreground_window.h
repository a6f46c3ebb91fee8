#pragma once
// Raises and focuses another X11 window of the session by its id (SetAppInForeground). An id
// that is unknown or has gone meanwhile is logged and ignored; a lost X server only makes this
// return false. Any thread.

#include <cstdint>

bool RaiseXWindowById(uint64_t windowId);
