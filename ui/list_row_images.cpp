#include "ui/list_row_images.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

// Drawn here: the fonts carry no pictures of their own.
QIcon ListRowImage(int Index) {
    QColor colour;
    switch (Index) {
    case 14: colour = QColor(0x4EDB24); break;
    case 15: colour = QApplication::palette().color(QPalette::Highlight); break;
    case 16: colour = QColor(0x9FB4D0); break;
    case 17: colour = Qt::white; break;
    case 12: colour = QColor(0x404040); break;
    default: colour = QColor(0xC0C0C0); break;
    }
    QPixmap image(12, 12);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Index == 12 ? Qt::NoPen : QPen(colour.darker(130)));
    if (Index == 12)
        painter.drawRect(QRectF(2, 5, 8, 6));
    else
        painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(image);
}
