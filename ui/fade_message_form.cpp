#include "ui/fade_message_form.h"

#include "platform/clock.h"
#include "ui/auto_close_timer.h"
#include "ui/borderless_dialog.h"
#include "ui/language_setup.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kFadeDelayMs = 1000;
}

TFormFadeMessage::TFormFadeMessage(QWidget* Owner)
    : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormFadeMessage"));
    setFont(QFont(QString::fromLatin1(kFormsFontName), 10));
    resize(200, 50);
    setAutoFillBackground(true);
    scGPLabel_Message = new QLabel(QStringLiteral("Options saved successfully"), this);
    scGPLabel_Message->setObjectName(QStringLiteral("scGPLabel_Message"));
    scGPLabel_Message->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scGPLabel_Message);
    // A clock-measured one-shot: the fade starts once more than a second has passed.
    TimerFade = new TTHCloseForm(this, kFadeDelayMs - 1, [this] { Fade(); });
    LF_ImpostaLingua(this);
}

void TFormFadeMessage::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    setWindowOpacity(1.0);
    TimerFade->Start();
}

void TFormFadeMessage::Fade() {
    for (int alpha = 255; alpha >= 0; --alpha) {
        setWindowOpacity(alpha / 255.0);
        QApplication::processEvents();
        Clock::sleepFor(std::chrono::milliseconds(1));
    }
    hide();
}
