#include "ui/kit/toggle_switch.h"

#include <QPainter>

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 20;
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* Parent) : QAbstractButton(Parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void ToggleSwitch::SetCaptionOn(const QString& Caption) {
    FCaptionOn = Caption;
    updateGeometry();
    update();
}

void ToggleSwitch::SetCaptionOff(const QString& Caption) {
    FCaptionOff = Caption;
    updateGeometry();
    update();
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const int text = qMax(metrics.horizontalAdvance(FCaptionOn), metrics.horizontalAdvance(FCaptionOff));
    return {kTrackWidth + 8 + text, qMax(kTrackHeight, metrics.height()) + 4};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? (isChecked() ? on : off) : off.lighter());
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
    painter.drawText(QRect(kTrackWidth + 8, 0, width() - kTrackWidth - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     CurrentCaption());
}
