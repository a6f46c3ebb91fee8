#pragma once
// The password pairs of the settings pages: loading a stored text into a pair, and the mismatch
// test. The two boxes must hold exactly the same text: a pair that differs only in letter case
// does not match, since the first box is what is stored and a password is compared exactly when
// it is used. "Save all" is enabled only while every pair matches, whichever was edited last.
//
// Threads: main thread.

#include "ui/settings/settings_widgets.h"

// The stored (still encrypted) text into both boxes, both Tags 0 (reveal hidden), label hidden.
void LoadPasswordPair(const PasswordPair& Pair, const QString& Stored);
bool PasswordPairMatches(const PasswordPair& Pair);
// Each pair's label shown exactly while it mismatches; "Save all" enabled while none does.
// True when every pair matches.
bool CheckPasswordPairs(const SettingsWidgets& Widgets);
// Each protection switch applied to its panel (GF_SetControlsEnabledColor).
void ApplySwitchToPanel(const SwitchPanel& Switch);
