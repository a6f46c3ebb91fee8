#include "ui/kit/verification_code_entry.h"

#include <QLineEdit>
#include <QPushButton>

void WireVerificationCodeEntry(const VerificationCodeEntry& entry) {
    QObject::connect(entry.box, &QLineEdit::textChanged, entry.owner, [changed = entry.changed] { changed(); });
    QObject::connect(entry.box, &QLineEdit::returnPressed, entry.owner,
                     [button = entry.confirmButton, confirm = entry.confirm] {
                         if (button->isEnabled())
                             confirm();
                     });
    QObject::connect(entry.confirmButton, &QPushButton::clicked, entry.owner, [confirm = entry.confirm] { confirm(); });
    QObject::connect(entry.cancelButton, &QPushButton::clicked, entry.owner, [cancel = entry.cancel] { cancel(); });
}
