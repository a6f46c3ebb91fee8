#include "ui/kit/glyph_button.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>

GlyphButton::GlyphButton(QChar Glyph, QWidget* Parent) : QToolButton(Parent), FGlyph(Glyph) {
    setAutoRaise(true);
    setIcon(GlyphIcon(Glyph, palette().color(QPalette::Highlight)));
    setText(QString(Glyph));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QIcon GlyphButton::GlyphIcon(QChar Glyph, const QColor& Colour, int Side) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(Side - 2);
    painter.setFont(font);
    painter.setPen(Colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(Glyph));
    painter.end();
    return QIcon(pixmap);
}

QAction* GlyphButton::AddToEdit(QLineEdit* Edit, QChar Glyph, bool Trailing) {
    QAction* action = Edit->addAction(GlyphIcon(Glyph, Edit->palette().color(QPalette::Highlight)),
                                      Trailing ? QLineEdit::TrailingPosition : QLineEdit::LeadingPosition);
    action->setText(QString(Glyph));
    return action;
}
