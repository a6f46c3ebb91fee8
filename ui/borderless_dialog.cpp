#include "ui/borderless_dialog.h"

#include "ui/caption_bar_icon.h"
#include "ui/primary_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitleHeight = 32;
constexpr int kCornerEllipse = 6;

// The program's dialogs belong to its main window when there is one: they stay above it, centre
// on it and go with it.
QWidget* MainWindowOrNull() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<TPrimaryForm*>(widget)) return widget;
    return nullptr;
}
}  // namespace

TBorderlessDialog::TBorderlessDialog(QWidget* Owner, const QString& FormName, const QSize& Size,
                                     const QString& CloseButtonName)
    : QDialog(Owner ? Owner : MainWindowOrNull(), Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(FormName);
    setFont(QFont(QString::fromLatin1(kFormsFontName), 10));
    resize(Size);

    FTitlePanel = new QWidget(this);
    FTitlePanel->setObjectName(QStringLiteral("pan_title"));
    FTitlePanel->setFixedHeight(kTitleHeight);
    FTitlePanel->setAutoFillBackground(true);
    FTitlePanel->installEventFilter(this);
    FMainIcon = new QLabel(FTitlePanel);
    FMainIcon->setObjectName(QStringLiteral("imgMainIcon"));
    FMainIcon->setFixedSize(20, 20);
    FMainIcon->setPixmap(QApplication::windowIcon().pixmap(20, 20));
    GF_ConfigureCaptionBarIcon(FMainIcon);
    FTitleLabel = new QLabel(FTitlePanel);
    FTitleLabel->setObjectName(QStringLiteral("lblTitleText"));
    FCloseButton = new QToolButton(FTitlePanel);
    FCloseButton->setObjectName(CloseButtonName);
    FCloseButton->setText(QStringLiteral("\u2715"));
    FCloseButton->setAutoRaise(true);
    connect(FCloseButton, &QToolButton::clicked, this, [this] { CloseButtonClicked(); });
    // The title panel shows the window caption, which translation sets from the form's name.
    connect(this, &QWidget::windowTitleChanged, FTitleLabel, &QLabel::setText);

    auto* titleLayout = new QHBoxLayout(FTitlePanel);
    titleLayout->setContentsMargins(8, 0, 4, 0);
    titleLayout->addWidget(FMainIcon);
    titleLayout->addWidget(FTitleLabel, 1);
    titleLayout->addWidget(FCloseButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(FTitlePanel);
    FBodyLayout = new QVBoxLayout;
    FBodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(FBodyLayout, 1);
}

void TBorderlessDialog::SetTitleText(const QString& Text) { setWindowTitle(Text); }

QString TBorderlessDialog::TitleText() const { return FTitleLabel->text(); }

void TBorderlessDialog::AddButtonRow(std::initializer_list<QWidget*> Buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 8, 16, 12);
    row->addStretch(1);
    for (QWidget* button : Buttons)
        row->addWidget(button);
    FBodyLayout->addLayout(row);
}

QRegion TBorderlessDialog::ShapeFor(const QSize& Size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, Size.width(), Size.height()), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    QRegion region(path.toFillPolygon().toPolygon());
    const int square = kCornerEllipse / 2;
    region += QRegion(0, Size.height() - square, square, square);
    region += QRegion(Size.width() - square, Size.height() - square, square, square);
    return region;
}

void TBorderlessDialog::CloseButtonClicked() { done(3); }

bool TBorderlessDialog::eventFilter(QObject* Watched, QEvent* Event) {
    auto* mouse = Watched == FTitlePanel ? dynamic_cast<QMouseEvent*>(Event) : nullptr;
    if (mouse) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                FDragging = true;
                FDragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        case QEvent::MouseMove:
            if (FDragging) move(mouse->globalPosition().toPoint() - FDragOffset);
            break;
        case QEvent::MouseButtonRelease:
            FDragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TBorderlessDialog::resizeEvent(QResizeEvent* Event) {
    QDialog::resizeEvent(Event);
    setMask(ShapeFor(size()));
}
