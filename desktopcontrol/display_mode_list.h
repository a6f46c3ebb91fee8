#pragma once
// The display-mode list a host sends in "MonRes" and "MonCHA": items cut at "<", each a mode id
// and a mode name cut at ":" ("0:1920x1080<1:1280x720<"). A host's list is not trusted: reading
// never fails and stops after kDisplayModeLimit items.

#include "desktopcontrol/desktop_control_types.h"

#include <QString>
#include <vector>

// No display offers more modes than this.
inline constexpr int kDisplayModeLimit = 512;

// Each non-empty item of exactly an id and a non-empty name, in order. Bad, when given, gets the
// number of parts of every other non-empty item.
std::vector<TZRTCScreenResolution> ReadDisplayModes(const QString& List, std::vector<int>* Bad = nullptr);
