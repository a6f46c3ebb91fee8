#include "ui/connection_status_image.h"

#include <QPainter>

ConnectionStatusImage::ConnectionStatusImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scGPCharImage_ConnectionStatus"));
    setFixedSize(14, 14);
}

void ConnectionStatusImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(int(FColor & 0xFF), int((FColor >> 8) & 0xFF), int((FColor >> 16) & 0xFF), FAlpha));
    painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
}
