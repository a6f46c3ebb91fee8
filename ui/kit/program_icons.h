#pragma once
// The program's icons: one set of SVG pictures drawn for the program (resources/icons/, carried
// in its resources under ":/icons/"), resolved by name here and nowhere else, so that no icon
// depends on a font having a glyph. Pictures are drawn in `currentColor`, which becomes the colour
// asked for.
//
// Threads: main thread (pixmaps).

#include <QColor>
#include <QIcon>
#include <QStringList>

// The named icon in Colour (invalid: the application palette's button text colour). A name that
// cannot be loaded gives a null icon and is remembered in ProgramIconFailures.
QIcon ProgramIcon(const QString& Name, const QColor& Colour = QColor());
// The same at one size, Side pixels square.
QPixmap ProgramPixmap(const QString& Name, int Side, const QColor& Colour = QColor());
// The icon name for a glyph character the forms were drawn with (U+2715 "close", U+2398 "copy"...);
// an unknown glyph gives "glyph-" + its code, which loads nothing and is reported.
QString ProgramIconNameForGlyph(QChar Glyph);
// The program's own application icon (for windows, the task bar and the .desktop file).
QIcon ProgramWindowIcon();
// Every name asked for that was missing or not a valid picture, in the order first asked.
QStringList ProgramIconFailures();
