#pragma once
// What the signalling service answered to the announced operator account, on the settings'
// account page (ShowAccountVerified): "OK" marks the accounts combo and the mark beside it green
// with "Account verified"; "KO" red with the rejection text; any other answer hides the mark, and
// an empty one (the mark cleared) also returns the colours to neutral.
//
// Threads: main thread.

#include <QString>

struct SettingsWidgets;

void ShowAccountVerified(const SettingsWidgets& Widgets, const QString& State);

// Whether the mark shows a text (OK or KO).
bool AccountCheckMarkShown(const SettingsWidgets& Widgets);
