#include "ui/home/request_client_custom_password.h"

#include "ui/form_translation.h"
#include "ui/message_functions.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordBox(const char* Name, const QString& Prompt, QWidget* Parent) {
    auto* box = new QLineEdit(Parent);
    box->setObjectName(QLatin1String(Name));
    box->setPlaceholderText(Prompt);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

QPushButton* Button(const char* Name, const QString& Caption, QWidget* Parent) {
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(QLatin1String(Name));
    button->setAutoDefault(false);
    return button;
}

void Warn(const QString& Text, const QStringList& Arguments = {}) {
    MU_ShowWarning(QStringLiteral("Warning"), Text, Arguments);
}

}  // namespace

TRequestClientCustomPassword::TRequestClientCustomPassword(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("TRequestClientCustomPassword"), QSize(458, 230),
                        QStringLiteral("CloseButton_CCP")) {
    TitlePanel()->setObjectName(QStringLiteral("pan_title"));
    SetTitleText(QStringLiteral("Set password"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    edtPassword = PasswordBox("edtPassword", QStringLiteral("Password"), this);
    edtPasswordConf = PasswordBox("edtPasswordConf", QStringLiteral("Confirm password"), this);
    scGPButton_Annulla = Button("scGPButton_Annulla", QStringLiteral("Close"), this);
    scGPButton_Confirm = Button("scGPButton_Confirm", QStringLiteral("Confirm"), this);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(40, 20, 40, 0);
    fields->addWidget(edtPassword);
    fields->addWidget(edtPasswordConf);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({scGPButton_Annulla, scGPButton_Confirm});

    connect(scGPButton_Confirm, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(scGPButton_Annulla, &QPushButton::clicked, this, [this] { DoCancel(); });
    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
    _bCanceled = true;
}

void TRequestClientCustomPassword::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    edtPassword->setFocus();
}

// Every failing test warns, one after the other, before the dialog stays open.
void TRequestClientCustomPassword::Confirm() {
    const QString password = edtPassword->text().trimmed();
    bool valid = true;
    if (password.isEmpty() || edtPasswordConf->text().trimmed().isEmpty()) {
        Warn(QStringLiteral("Passwords required but none set"));
        valid = false;
    }
    if (edtPassword->text() != edtPasswordConf->text()) {
        Warn(QStringLiteral("Passwords does not match"));
        valid = false;
    }
    if (password.length() < kMinimumPasswordLength) {
        Warn(QStringLiteral("The password must be at least @1 characters long"), {QString::number(kMinimumPasswordLength)});
        valid = false;
    }
    if (!valid)
        return;
    _sChoosenPassword = password;
    _bCanceled = false;
    done(1);
}

void TRequestClientCustomPassword::DoCancel() {
    _sChoosenPassword.clear();
    _bCanceled = true;
    done(3);
}

// The dialog lives for this call only, so no earlier one can be left over.
QString ShowRequestClientCustomPassword() {
    TRequestClientCustomPassword dialog(nullptr);
    dialog.exec();
    return dialog._sChoosenPassword.trimmed();
}
