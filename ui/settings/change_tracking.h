#pragma once
// The change-tracking handlers of the settings controls: each marks what the save must do
// (M: an unsaved change; A: announce the values to the signalling service; R: rebuild the link),
// applies a protection switch to its panel, and checks the password pairs as they are typed.
//
// Threads: main thread.

#include "ui/settings/settings_flags.h"
#include "ui/settings/settings_widgets.h"

class QObject;

// Connects every handler for as long as Context lives; Widgets and Flags outlive Context.
void ConnectChangeTracking(const SettingsWidgets& Widgets, SettingsChangeFlags& Flags, QObject* Context);
