#pragma once
// A flat button showing one glyph drawn in the highlight colour (close, reveal, search, add...),
// and the same glyph as a button inside an edit box.

#include <QToolButton>

class QAction;
class QLineEdit;

class GlyphButton : public QToolButton {
public:
    GlyphButton(QChar Glyph, QWidget* Parent = nullptr);
    QChar Glyph() const { return FGlyph; }

    // The glyph painted on a transparent square of Side pixels.
    static QIcon GlyphIcon(QChar Glyph, const QColor& Colour, int Side = 16);
    // Puts the glyph as a button into Edit at Position; the returned action is its click.
    static QAction* AddToEdit(QLineEdit* Edit, QChar Glyph, bool Trailing = true);

private:
    QChar FGlyph;
};
