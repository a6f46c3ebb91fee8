#include "ui/accounts/login_box.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/account_web_pages.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/message_functions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWarning = QStringLiteral("Warning");

// The message each refused code shows (title, text); Accepted and CodeCancelled show none.
std::pair<QString, QString> RefusalMessage(AccountCheck code) {
    switch (code) {
    case AccountCheck::WrongCode: return {kWarning, QStringLiteral("Invalid OTP Code")};
    case AccountCheck::NoSuchAccount:
        return {kWarning, QStringLiteral("Username or password is incorrect or account is invalid")};
    case AccountCheck::ServerUnusable:
        return {QStringLiteral("Error"), QStringLiteral("Server connection temporarily unavailable ")};
    case AccountCheck::NotConnected: return {kWarning, QStringLiteral("You are not connected with the server")};
    case AccountCheck::Accepted:
    case AccountCheck::CodeCancelled: break;
    }
    return {};
}

void Call(const std::function<void()>& f) {
    if (f)
        f();
}

}  // namespace

TLoginBox::TLoginBox(QWidget* Parent, LoginBoxParts Parts) : QWidget(Parent), FParts(std::move(Parts)) {
    setObjectName(QStringLiteral("scGPPanel_LoginBox"));
    scGPEdit_Username = new QLineEdit(this);
    scGPEdit_Username->setObjectName(QStringLiteral("scGPEdit_Username"));
    scGPEdit_Username->setPlaceholderText(QStringLiteral("Username"));
    scGPPasswordEdit_PasswordLogin = new QLineEdit(this);
    scGPPasswordEdit_PasswordLogin->setObjectName(QStringLiteral("scGPPasswordEdit_PasswordLogin"));
    scGPPasswordEdit_PasswordLogin->setEchoMode(QLineEdit::Password);
    scGPPasswordEdit_PasswordLogin->setPlaceholderText(QStringLiteral("Password"));
    scGPCheckBox_StayLoggedAndSave = new QCheckBox(QStringLiteral("Keep me logged in"), this);
    scGPCheckBox_StayLoggedAndSave->setObjectName(QStringLiteral("scGPCheckBox_StayLoggedAndSave"));
    scGPButton_Login = new QPushButton(QStringLiteral("LOGIN"), this);
    scGPButton_Login->setObjectName(QStringLiteral("scGPButton_Login"));
    scGPButton_Login->setAutoDefault(false);
    scGPLabel_ForgotPassword = new QLabel(QStringLiteral("Forgot password"), this);
    scGPLabel_ForgotPassword->setObjectName(QStringLiteral("scGPLabel_ForgotPassword"));
    scGPLabel_ForgotPassword->setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{scGPEdit_Username, scGPPasswordEdit_PasswordLogin,
                                                           scGPCheckBox_StayLoggedAndSave, scGPButton_Login,
                                                           scGPLabel_ForgotPassword})
        layout->addWidget(widget);
    layout->addStretch(1);

    connect(scGPButton_Login, &QPushButton::clicked, this, [this] { scGPButton_LoginClick(); });
    connect(scGPPasswordEdit_PasswordLogin, &QLineEdit::returnPressed, scGPButton_Login, &QPushButton::click);
    scGPLabel_ForgotPassword->installEventFilter(this);
}

void TLoginBox::scGPButton_LoginClick() {
    // The window's events run while the service is asked: a second click waits for the first.
    if (FLoggingIn)
        return;
    const QString user = scGPEdit_Username->text().trimmed();
    const QString password = scGPPasswordEdit_PasswordLogin->text().trimmed();
    if (user.isEmpty() || password.isEmpty()) {
        MU_ShowWarning(kWarning, QStringLiteral("Username or password not set"));
        return;
    }
    FLoggingIn = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FParts.busy)
        FParts.busy(true);
    try {
        const AccountCheck code = MAF_CheckAccount(FParts.window, user, password, false);
        if (code == AccountCheck::Accepted) {
            Accepted(user, password);
        } else if (const auto [title, text] = RefusalMessage(code); !text.isEmpty()) {
            MU_ShowWarning(title, text);
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPButton_LoginClick] EX: ") + CurrentExceptionText(), true);
    }
    QApplication::restoreOverrideCursor();
    if (FParts.busy)
        FParts.busy(false);
    FLoggingIn = false;
}

void TLoginBox::Accepted(const QString& User, const QString& Password) {
    const bool keep = scGPCheckBox_StayLoggedAndSave->isChecked();
    const QString encrypted = EncryptWithMachineKey(Password);
    if (keep)
        MAF_SaveAccount(User, encrypted, true);
    SetTempCurrentMA(JoinAccount(User, encrypted));
    Call(keep ? FParts.savedLogin : FParts.sessionLogin);
    Call(FParts.returnToPreviousPage);
    scGPEdit_Username->clear();
    scGPPasswordEdit_PasswordLogin->clear();
}

void TLoginBox::scGPLabel_ForgotPasswordClick() {
    const QString url = PasswordRecoveryUrl(GV_LanguageCode.get());
    if (FParts.openUrl)
        FParts.openUrl(url);
    else
        OpenWebPage(url);
}

bool TLoginBox::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == scGPLabel_ForgotPassword && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        scGPLabel_ForgotPasswordClick();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
