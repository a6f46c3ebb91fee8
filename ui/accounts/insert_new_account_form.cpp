#include "ui/accounts/insert_new_account_form.h"

#include "foundation/exception_text.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/form_translation.h"
#include "ui/kit/password_edit.h"
#include "ui/message_functions.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWarning = QStringLiteral("Warning");

QString InstanceName(const QString& Form, int Copy) {
    return Copy >= 1 && Copy <= 5 ? Form + QStringLiteral("_%1").arg(Copy) : Form;
}

}  // namespace

TInsertNewAccount::TInsertNewAccount(QWidget* Owner, AccountDialogParts Parts, int Copy)
    : TBorderlessDialog(Owner, InstanceName(QStringLiteral("InsertNewAccount"), Copy), QSize(460, 190),
                        QStringLiteral("CloseButton_INACC")),
      FParts(std::move(Parts)) {
    setWindowTitle(QStringLiteral("Insert new account"));
    scEdit_Username = new QLineEdit(this);
    scEdit_Username->setObjectName(QStringLiteral("scEdit_Username"));
    scEdit_Username->setPlaceholderText(QStringLiteral("Master / Operator username"));
    scPasswordEdit_Password = new PasswordEdit(this);
    scPasswordEdit_Password->setObjectName(QStringLiteral("scPasswordEdit_Password"));
    scPasswordEdit_Password->setPlaceholderText(QStringLiteral("Password"));
    scPasswordEdit_Password->installEventFilter(this);
    scGPButton_Annulla = new QPushButton(QStringLiteral("Close"), this);
    scGPButton_Annulla->setObjectName(QStringLiteral("scGPButton_Annulla"));
    scGPButton_Confirm = new QPushButton(QStringLiteral("Confirm"), this);
    scGPButton_Confirm->setObjectName(QStringLiteral("scGPButton_Confirm"));
    for (QPushButton* button : {scGPButton_Annulla, scGPButton_Confirm})
        button->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(30, 12, 30, 0);
    fields->addWidget(scEdit_Username);
    fields->addWidget(scPasswordEdit_Password);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({scGPButton_Annulla, scGPButton_Confirm});

    connect(scGPButton_Confirm, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(scGPButton_Annulla, &QPushButton::clicked, this, [this] { done(3); });

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

void TInsertNewAccount::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    scEdit_Username->setTextMargins(30 * logicalDpiX() / 96, 0, 0, 0);
    scPasswordEdit_Password->SetTag(0);
    // The user name takes the focus, so that the password box empties only when the user enters it.
    scEdit_Username->setFocus();
    if (_WinAccountInModifica.isEmpty()) {
        SetTitleText(LF_TradStr(QStringLiteral("Add new account")));
        return;
    }
    const QString user = RowUserName(_WinAccountInModifica);
    SetTitleText(LF_TradStr(QStringLiteral("Modify account")) + QStringLiteral(" (") + user + QLatin1Char(')'));
    scEdit_Username->setText(user);
    scPasswordEdit_Password->setText(RowEncryptedPassword(_WinAccountInModifica));
}

bool TInsertNewAccount::eventFilter(QObject* Watched, QEvent* Event) {
    // The first entry empties the box and shows its reveal button (Tag 1), so the stored text is
    // replaced by what the user types.
    if (Watched == scPasswordEdit_Password && Event->type() == QEvent::FocusIn && scPasswordEdit_Password->Tag() == 0) {
        scPasswordEdit_Password->clear();
        scPasswordEdit_Password->SetTag(1);
    }
    return TBorderlessDialog::eventFilter(Watched, Event);
}

bool TInsertNewAccount::ShouldSave(int Code) {
    switch (AccountCheck(Code)) {
    case AccountCheck::Accepted: return true;
    case AccountCheck::WrongCode: MU_ShowWarning(kWarning, QStringLiteral("Invalid OTP Code")); return false;
    case AccountCheck::NoSuchAccount:
        return MU_AskConfirm(kWarning, QStringLiteral("Invalid account. Save it anyway?")) == 1;
    case AccountCheck::ServerUnusable:
    case AccountCheck::NotConnected:
        return MU_AskConfirm(kWarning,
                             QStringLiteral("Server connection temporarily unavailable. Unable to verify account, "
                                            "save it anyway?")) == 1;
    case AccountCheck::CodeCancelled: return false;
    }
    return false;
}

void TInsertNewAccount::btnOKClick() {
    const QString user = scEdit_Username->text().trimmed();
    const QString password = scPasswordEdit_Password->text().trimmed();
    if (user.isEmpty() || password.isEmpty()) {
        MU_ShowWarning(kWarning, QStringLiteral("Username or password not set"));
        return;
    }
    // A modified account whose password was never retyped still holds the stored encrypted text.
    const bool encrypted = !_WinAccountInModifica.isEmpty() && scPasswordEdit_Password->Tag() == 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FParts.busy)
        FParts.busy(true);
    bool saved = false;
    try {
        const AccountCheck code = MAF_CheckAccount(FParts.window, user, password, encrypted);
        saved = ShouldSave(int(code)) && MAF_SaveAccount(user, password, encrypted);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TInsertNewAccount.btnOKClick] EX: ") + CurrentExceptionText(), true);
    }
    QApplication::restoreOverrideCursor();
    if (FParts.busy)
        FParts.busy(false);
    if (saved)
        done(1);
}
