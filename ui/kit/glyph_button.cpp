#include "ui/kit/glyph_button.h"

#include "ui/kit/program_icons.h"

#include <QAction>
#include <QLineEdit>

GlyphButton::GlyphButton(QChar Glyph, QWidget* Parent) : QToolButton(Parent), FGlyph(Glyph) {
    setAutoRaise(true);
    setIcon(GlyphIcon(Glyph, palette().color(QPalette::Highlight)));
    // The text names the action for tool tips and accessibility; the icon is what shows.
    setText(ProgramIconNameForGlyph(Glyph));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QIcon GlyphButton::GlyphIcon(QChar Glyph, const QColor& Colour, int Side) {
    const QPixmap pixmap = ProgramPixmap(ProgramIconNameForGlyph(Glyph), Side, Colour);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QAction* GlyphButton::AddToEdit(QLineEdit* Edit, QChar Glyph, bool Trailing) {
    QAction* action = Edit->addAction(GlyphIcon(Glyph, Edit->palette().color(QPalette::Highlight)),
                                      Trailing ? QLineEdit::TrailingPosition : QLineEdit::LeadingPosition);
    action->setText(ProgramIconNameForGlyph(Glyph));
    return action;
}
