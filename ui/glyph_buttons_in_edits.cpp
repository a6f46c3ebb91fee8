#include "ui/glyph_buttons_in_edits.h"

#include <QLineEdit>
#include <QToolButton>

void PlaceGlyphButtonInEdit(QLineEdit& Edit, QToolButton& Button) {
    const QMargins margins = Edit.contentsMargins();
    const int side = Edit.height() - margins.top() - margins.bottom();
    Button.setParent(&Edit);
    Button.setGeometry(margins.left(), margins.top(), side, side);
    Button.show();
    QMargins text = Edit.textMargins();
    text.setLeft(side);
    Edit.setTextMargins(text);
}
