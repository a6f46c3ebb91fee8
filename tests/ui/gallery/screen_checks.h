#pragma once
// What a user would take for an unfinished screen, found on a shown window: the window larger
// than its screen or partly off it, a control outside its window or cut by its parent, a button
// showing neither text nor icon, a text wider than its control or cut short, a character the
// control's font cannot draw (a box instead of a glyph), an icon the program could not load.
//
// Threads: main thread, with the window shown and laid out.

#include <QStringList>

class QWidget;

// One line per problem: what is wrong, then the control's name.
QStringList ScreenProblems(const QWidget& Window);
