#include "ui/kit/password_edit.h"

#include <QAction>
#include <QKeyEvent>

PasswordEdit::PasswordEdit(QWidget* Parent) : QLineEdit(Parent) {
    setEchoMode(QLineEdit::Password);
    FReveal = addAction(QIcon(), QLineEdit::TrailingPosition);
    FReveal->setObjectName(QStringLiteral("actReveal"));
    FReveal->setText(QStringLiteral("\u25C9"));
    connect(FReveal, &QAction::triggered, this,
            [this] { setEchoMode(echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password); });
    SetTag(0);
    installEventFilter(this);
}

void PasswordEdit::SetTag(int Tag) {
    setProperty("Tag", Tag);
    FReveal->setVisible(Tag != 0);
    if (Tag == 0) setEchoMode(QLineEdit::Password);
}

bool PasswordEdit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == this && Event->type() == QEvent::KeyPress && Tag() == 0) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Moving around or leaving the box is not typing.
        const bool typing = !key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (typing) {
            clear();
            SetTag(1);
        }
    }
    return QLineEdit::eventFilter(Watched, Event);
}
