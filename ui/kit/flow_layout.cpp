#include "ui/kit/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* Parent, int Spacing) : QLayout(Parent), FSpacing(Spacing) {}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* Item) { FItems.append(Item); }

QLayoutItem* FlowLayout::itemAt(int Index) const {
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int Index) {
    return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
}

int FlowLayout::heightForWidth(int Width) const { return Arrange(QRect(0, 0, Width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : FItems) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& Rect) {
    QLayout::setGeometry(Rect);
    Arrange(Rect, true);
}

int FlowLayout::Arrange(const QRect& Rect, bool Place) const {
    const QRect area = Rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->widget() && !item->widget()->isVisibleTo(parentWidget())) continue;
        const QSize size = item->sizeHint();
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + FSpacing;
            rowHeight = 0;
        }
        if (Place) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + FSpacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight - Rect.y() + margins.bottom();
}
