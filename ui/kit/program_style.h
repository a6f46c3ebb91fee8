#pragma once
// The program's one look: Qt's Fusion style with a palette of our own, light or dark as the
// desktop's own palette is, so that every form is drawn the same on any desktop and no text is
// drawn in the colour of what lies under it.
//
// Threads: main thread.

#include <QPalette>

class QApplication;

// Whether the desktop's palette is a dark one: its windows darker than their text.
bool DesktopPrefersDark(const QPalette& Desktop);
// The program's palette, light or dark.
QPalette ProgramPalette(bool Dark);
// Fusion and the program's palette for the whole application, chosen by the palette the desktop
// gave it; once, before the first window.
void ApplyProgramStyle(QApplication& Application);
