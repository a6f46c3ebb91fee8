#pragma once
// Lets another local account use an X display, as a Windows secondary logon gets access to the
// caller's desktop: a server-interpreted "localuser" entry in the display's host access list.

#include <QString>

// Adds "localuser:<userName>" to the access list of the display (DISPLAY when empty); false when
// the display cannot be opened or refuses the change. Any thread.
bool GrantDisplayAccessToUser(const QString& display, const QString& userName);
