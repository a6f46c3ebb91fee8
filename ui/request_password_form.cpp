#include "ui/request_password_form.h"

#include "foundation/language_lookup.h"
#include "ui/form_translation.h"
#include "ui/message_functions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinimumLength = 4;
}

TFRM_REQUEST_PASSWORD::TFRM_REQUEST_PASSWORD(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("FRM_REQUEST_PASSWORD"), QSize(458, 180), QStringLiteral("CloseButton")) {
    setWindowTitle(QStringLiteral("Authentication"));
    lblPassword = new QLabel(QStringLiteral("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnConnect = new QPushButton(QStringLiteral("Connect"), this);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    // Enter in the box connects; neither button may also take it as the dialog's default.
    btnClose->setAutoDefault(false);
    btnConnect->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(40, 20, 40, 0);
    fields->addWidget(lblPassword);
    fields->addWidget(edtPassword);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({btnClose, btnConnect});

    connect(btnConnect, &QPushButton::clicked, this, [this] { Connect(); });
    connect(edtPassword, &QLineEdit::returnPressed, this, [this] { Connect(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(3); });

    _pwd.clear();
    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TFRM_REQUEST_PASSWORD::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (windowTitle().isEmpty()) setWindowTitle(LF_TradStr(QStringLiteral("Enter your password")));
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    edtPassword->setFocus();
}

void TFRM_REQUEST_PASSWORD::Connect() {
    const QString text = edtPassword->text();
    if (text.length() < kMinimumLength) {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("The password must be at least @1 characters long"),
                       {QString::number(kMinimumLength)});
        return;
    }
    _pwd = text;
    done(1);
}
