#include "ui/kit/circled_progress_bar.h"

#include <QPainter>

CircledProgressBar::CircledProgressBar(QWidget* Parent) : QWidget(Parent) {
    FSpin.setInterval(50);
    connect(&FSpin, &QTimer::timeout, this, [this] {
        FSpinAngle = (FSpinAngle + 15) % 360;
        update();
    });
}

void CircledProgressBar::SetRange(int Minimum, int Maximum) {
    FMinimum = Minimum;
    FMaximum = qMax(Minimum, Maximum);
    SetValue(FValue);
    if (isVisible() && IsUndetermined()) FSpin.start();
    else FSpin.stop();
}

void CircledProgressBar::SetValue(int Value) {
    FValue = qBound(FMinimum, Value, FMaximum);
    update();
}

int CircledProgressBar::Percent() const {
    if (IsUndetermined()) return 0;
    return static_cast<int>((static_cast<qint64>(FValue - FMinimum) * 100) / (FMaximum - FMinimum));
}

void CircledProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 6;
    const QRect ring((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(palette().color(QPalette::Midlight), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap));
    if (IsUndetermined()) {
        painter.drawArc(ring, (90 - FSpinAngle) * 16, -90 * 16);
        return;
    }
    painter.drawArc(ring, 90 * 16, -Percent() * 360 * 16 / 100);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(Percent()) + QLatin1Char('%'));
}

void CircledProgressBar::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (IsUndetermined()) FSpin.start();
}

void CircledProgressBar::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    FSpin.stop();
}
