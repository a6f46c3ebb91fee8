#include "ui/viewer/privacy_indicator.h"

#include <QPainter>
#include <QPainterPath>

void DrawPrivacyIcon(QPainter& Painter, double X, double Y, double W, double H, double Stroke, int DesktopWidth) {
    const double s = DesktopWidth / 1920.0;
    const double x = X * s, y = Y * s, w = W * s, h = H * s;
    const double middle = y + h / 2;
    QPainterPath eye(QPointF(x, middle));
    eye.cubicTo(x + w / 4, middle - 0.375 * h, x + 3 * w / 4, middle - 0.375 * h, x + w, middle);
    eye.cubicTo(x + 3 * w / 4, middle + 0.375 * h, x + w / 4, middle + 0.375 * h, x, middle);
    eye.closeSubpath();
    eye.moveTo(x + 0.1 * w, y + 0.9 * h);
    eye.lineTo(x + 0.9 * w, y + 0.1 * h);

    Painter.save();
    Painter.setPen(QPen(kPrivacyIndicatorColor, Stroke * s));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawPath(eye);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(kPrivacyIndicatorColor);
    const double radius = 0.12 * w;
    Painter.drawEllipse(QPointF(x + w / 2, middle), radius, radius);
    Painter.restore();
}
