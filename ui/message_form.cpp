#include "ui/message_form.h"

#include "foundation/language_lookup.h"
#include "ui/auto_close_timer.h"
#include "ui/form_translation.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kIconSide = 48;

QPixmap CircledGlyph(QChar Glyph, const QColor& Colour) {
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour);
    painter.drawEllipse(QRect(2, 2, kIconSide - 4, kIconSide - 4));
    QFont font(QString::fromLatin1(kFormsFontName));
    font.setPixelSize(kIconSide / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(Glyph));
    return pixmap;
}
// A padlock: a shackle over a body.
QPixmap LockGlyph(const QColor& Colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colour, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRect(9, 3, 14, 18), 0, 180 * 16);
    painter.drawLine(9, 12, 9, 15);
    painter.drawLine(23, 12, 23, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour);
    painter.drawRoundedRect(QRect(5, 14, 22, 16), 3, 3);
    return pixmap;
}
}  // namespace

TMessageForm::TMessageForm(int DelayMs)
    : TBorderlessDialog(nullptr, QStringLiteral("MessageForm"), QSize(450, 180), QStringLiteral("CloseButton_MU")) {
    ImagePanel = new QWidget(this);
    ImagePanel->setObjectName(QStringLiteral("scGPPanel_ImageInfo"));
    MessageImage = new QLabel(ImagePanel);
    MessageImage->setObjectName(QStringLiteral("MessageImage"));
    MessageImage->setFixedSize(kIconSide, kIconSide);
    auto* imageLayout = new QVBoxLayout(ImagePanel);
    imageLayout->setContentsMargins(20, 25, 0, 0);
    imageLayout->addWidget(MessageImage);
    imageLayout->addStretch();

    MiddleContainer = new QWidget(this);
    MiddleContainer->setObjectName(QStringLiteral("scGPPanel_MiddleContainer"));
    MessageLabel = new QLabel(MiddleContainer);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scEdit_Input = new QLineEdit(MiddleContainer);
    scEdit_Input->setObjectName(QStringLiteral("scEdit_Input"));
    scEdit_Input->setEchoMode(QLineEdit::Password);
    scEdit_Input->setProperty("Tag", 0);
    scEdit_Input->hide();
    scEdit_Input->installEventFilter(this);
    auto* reveal = scEdit_Input->addAction(QIcon(), QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("actReveal"));
    reveal->setText(QStringLiteral("\u25C9"));
    reveal->setVisible(false);
    connect(reveal, &QAction::triggered, this, [this] {
        scEdit_Input->setEchoMode(scEdit_Input->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                  : QLineEdit::Password);
    });
    LockImage = new QLabel(scEdit_Input);
    LockImage->setObjectName(QStringLiteral("scGPCharImage_LockInsAccount"));
    LockImage->setScaledContents(true);
    LockImage->setPixmap(LockGlyph(palette().color(QPalette::Highlight)));
    LockImage->hide();
    auto* middleLayout = new QVBoxLayout(MiddleContainer);
    middleLayout->setContentsMargins(10, 25, 40, 0);
    middleLayout->addWidget(MessageLabel, 1);
    middleLayout->addWidget(scEdit_Input);

    auto* contentLayout = new QHBoxLayout;
    contentLayout->addWidget(ImagePanel);
    contentLayout->addWidget(MiddleContainer, 1);
    BodyLayout()->addLayout(contentLayout, 1);

    FButtonBar = new QWidget(this);
    FButtonBar->setObjectName(QStringLiteral("scGPPanel_Buttons"));
    btnAnnulla = new QPushButton(QStringLiteral("Abort"), FButtonBar);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    OkButton = new QPushButton(QStringLiteral("Confirm"), FButtonBar);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    auto* buttonLayout = new QHBoxLayout(FButtonBar);
    buttonLayout->setContentsMargins(10, 8, 16, 12);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(btnAnnulla);
    buttonLayout->addWidget(OkButton);
    buttonLayout->addStretch(0);
    BodyLayout()->addWidget(FButtonBar);
    connect(OkButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { done(3); });

    if (DelayMs > 0) _TTHCloseForm = new TTHCloseForm(this, DelayMs, [this] { done(_IsMrOkCloseAuto ? 1 : 3); });

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TMessageForm::SetIcon(QChar Glyph, const QColor& Colour) {
    MessageImage->setPixmap(CircledGlyph(Glyph, Colour));
    MessageImage->setProperty("iconColor", Colour);
}

void TMessageForm::CentreSingleButton() {
    btnAnnulla->hide();
    auto* layout = static_cast<QHBoxLayout*>(FButtonBar->layout());
    layout->setStretch(layout->count() - 1, 1);
    layout->setContentsMargins(10, 8, 10, 12);
}

void TMessageForm::MoveOkToSecondButtonPlace() {
    // Centred, then shifted left by the hidden button's width and the gap: an empty space of
    // twice that on its right keeps the pair centred with the button where the other one was.
    auto* layout = static_cast<QHBoxLayout*>(FButtonBar->layout());
    const int shift = btnAnnulla->sizeHint().width() + layout->spacing();
    layout->insertSpacing(layout->indexOf(OkButton) + 1, 2 * shift);
}

void TMessageForm::SetKind(int Kind) {
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor red(0xFF, 0x40, 0x40);
    const QColor amber(0xF0, 0xD5, 0x0F);
    switch (Kind) {
    case 1:
        SetIcon(QLatin1Char('?'), highlight);
        OkButton->setText(LF_TradStr(QStringLiteral("Yes")));
        btnAnnulla->setText(LF_TradStr(QStringLiteral("No")));
        return;
    case 2:
        SetIcon(QChar(0x2715), red);
        OkButton->setText(LF_TradStr(QStringLiteral("Close")));
        break;
    case 3:
        SetIcon(QLatin1Char('!'), amber);
        OkButton->setText(LF_TradStr(QStringLiteral("Ok")));
        CentreSingleButton();
        MoveOkToSecondButtonPlace();
        return;
    case 5:
        SetIcon(QLatin1Char('!'), amber);
        OkButton->setText(LF_TradStr(QStringLiteral("OK")));
        break;
    default:
        SetIcon(QLatin1Char('i'), highlight);
        OkButton->setText(LF_TradStr(QStringLiteral("Ok")));
        break;
    }
    CentreSingleButton();
}

void TMessageForm::SetPasswordPrompt() {
    ImagePanel->hide();
    MessageLabel->hide();
    MiddleContainer->layout()->setContentsMargins(40, 37, 40, 0);
    static_cast<QVBoxLayout*>(MiddleContainer->layout())->addStretch(1);
    OkButton->setText(LF_TradStr(QStringLiteral("Unlock")));
    btnAnnulla->setText(LF_TradStr(QStringLiteral("Abort")));
    scEdit_Input->clear();
    scEdit_Input->show();
    const int margin = scEdit_Input->textMargins().top() + 2;
    const int side = scEdit_Input->sizeHint().height() - 2 * margin;
    scEdit_Input->setTextMargins(side + 2 * margin, 0, 0, 0);
    LockImage->setGeometry(margin + 2, margin, side, side);
    LockImage->show();
}

bool TMessageForm::eventFilter(QObject* Watched, QEvent* Event) {
    // Its first focus empties the box and offers the reveal button.
    if (Watched == scEdit_Input && Event->type() == QEvent::FocusIn && scEdit_Input->property("Tag").toInt() == 0) {
        scEdit_Input->actions().constFirst()->setVisible(true);
        scEdit_Input->clear();
        scEdit_Input->setProperty("Tag", 1);
    }
    return TBorderlessDialog::eventFilter(Watched, Event);
}

void TMessageForm::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (FShownOnce) return;
    FShownOnce = true;
    if (_LongMessage) {
        resize(width() + static_cast<int>(std::lround(width() * 15.0 / 100)),
               height() + static_cast<int>(std::lround(height() * 15.0 / 100)));
    }
    if (_TTHCloseForm) _TTHCloseForm->Start();
}

void TMessageForm::done(int Result) {
    // Every ending stops the auto-close first, so it never acts on a dialog the user closed.
    if (_TTHCloseForm) _TTHCloseForm->Stop();
    TBorderlessDialog::done(Result);
}
