#include "ui/busy_indicator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kBevelWidth = 1;

QColor FromColorValue(uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace

BusyBar::BusyBar(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("pnlThreadBar"));
    setFixedSize(150, 6);
    FTimer->setInterval(kInterval);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] {
        FAnimation.advance();
        update();
    });
}

QRect BusyBar::paintRect() const { return rect().adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth); }

void BusyBar::start() {
    FAnimation.restart(paintRect().width());
    FTimer->start();
}

void BusyBar::stop() {
    FTimer->stop();
    update();
}

bool BusyBar::running() const { return FTimer->isActive(); }

void BusyBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = paintRect();
    painter.fillRect(area, palette().window());
    if (!running())
        return;
    painter.fillRect(QRect(area.left() + FAnimation.left(), area.top(), FAnimation.right() - FAnimation.left(),
                           area.height()),
                     FromColorValue(kBarColor));
}

BusyIndicator::BusyIndicator(QWidget* Container) {
    auto* row = qobject_cast<QHBoxLayout*>(Container->layout());
    if (!row) {
        row = new QHBoxLayout(Container);
        row->setContentsMargins(0, 0, 0, 0);
    }
    FBar = new BusyBar(Container);
    FMessage = new QLabel(Container);
    FMessage->setObjectName(QStringLiteral("pnlProgressMsg"));
    row->addWidget(FBar);
    row->addWidget(FMessage);
    FBar->hide();
    FMessage->hide();
}

void BusyIndicator::ShowThreadBar() {
    if (!FBar->isHidden())
        return;
    FBar->show();
    FMessage->show();
    FBar->start();
    QApplication::processEvents();
}

void BusyIndicator::HideThreadBar() {
    FBar->hide();
    FMessage->hide();
    FBar->stop();
    QApplication::processEvents();
}
