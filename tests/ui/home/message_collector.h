#pragma once
// Answers every message box that shows while it lives with OK, keeping the texts in order; runs
// from any modal loop, since it polls on a timer of the main thread.

#include "tests/ui/dialog_test_support.h"
#include "ui/message_form.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class MessageCollector {
public:
    MessageCollector() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            auto* form = static_cast<TMessageForm*>(dialog_test::shownForm(QStringLiteral("MessageForm")));
            if (!form)
                return;
            FTexts << form->MessageLabel->text();
            form->OkButton->click();
        });
        FPoll.start(10);
    }
    QStringList texts() const { return FTexts; }
    void clear() { FTexts.clear(); }

private:
    QTimer FPoll;
    QStringList FTexts;
};
