#pragma once
// The small glyph buttons of the main window sit inside their edit boxes (the computer button in
// the identifier box, the lock button in the password box): as tall as the box inside its content
// margins, at its top-left content corner, with the box's text starting after them.
//
// Threads: main thread; after the window's layout has given the boxes their size (first show).

class QLineEdit;
class QToolButton;

void PlaceGlyphButtonInEdit(QLineEdit& Edit, QToolButton& Button);
