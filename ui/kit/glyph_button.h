#pragma once
// A flat button showing one of the program's icons drawn in the highlight colour (close, reveal,
// search, add...), and the same icon as a button inside an edit box. The icons come from the
// program's own set (ui/kit/program_icons.h), never from a font: a glyph given as a character
// names the icon of that meaning (ProgramIconNameForGlyph).

#include <QToolButton>

class QAction;
class QLineEdit;

class GlyphButton : public QToolButton {
public:
    GlyphButton(QChar Glyph, QWidget* Parent = nullptr);
    QChar Glyph() const { return FGlyph; }

    // The glyph's icon in Colour on a transparent square of Side pixels.
    static QIcon GlyphIcon(QChar Glyph, const QColor& Colour, int Side = 16);
    // Puts the glyph's icon as a button into Edit at Position; the returned action is its click.
    static QAction* AddToEdit(QLineEdit* Edit, QChar Glyph, bool Trailing = true);

private:
    QChar FGlyph;
};
