#pragma once
// Enabling or disabling a settings page's controls at once, with the colours that show it.

#include <QString>

class QWidget;

// For each direct child of Container, in order: a child whose object name, lower-cased, occurs in
// SkipNames, lower-cased, is left alone entirely (an unnamed child never matches); edit fields and
// combo boxes take the window colour when enabling, the button-face colour when disabling; a check
// box is unchecked when disabling with Uncheck set; a plain frame panel is processed by the same
// rule all the way down, a group box one level deep (panels inside it are not descended into);
// then the child's enabled state := Enabled. Main thread; a failing control's error is let through.
void GF_SetControlsEnabledColor(QWidget* Container, bool Enabled, const QString& SkipNames, bool Uncheck);
