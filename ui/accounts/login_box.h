#pragma once
// The home page's login box: user name, password, "Keep me logged in", "LOGIN" (Enter in the
// password box clicks it) and "Forgot password". An accepted login with the box ticked saves the
// account and all settings; without it the account lives for this session only
// (_tempCurrentMA) and is announced with "updatelogin1". Every refusal is told in a message box.
//
// Threads: main thread.

#include "mainform/main_form_lifetime.h"

#include <QWidget>
#include <functional>

class IStatusRole;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What an accepted login reaches outside the box.
struct LoginBoxParts {
    // The window whose signalling state decides whether the web service may be asked.
    MainFormHandle<IStatusRole> window{};
    // The busy bar on or off.
    std::function<void(bool)> busy{};
    // "Keep me logged in" ticked: refill the accounts combo keeping the current account, switch
    // the use-account toggle on and save all settings.
    std::function<void()> savedLogin{};
    // Not ticked: "updatelogin1" and the recording settings.
    std::function<void()> sessionLogin{};
    // Back to the page the user came from to log in.
    std::function<void()> returnToPreviousPage{};
    // Opens a web page in the user's session; empty: the pipe bridge, else the shell.
    std::function<void(const QString&)> openUrl{};
};

class TLoginBox : public QWidget {
public:
    explicit TLoginBox(QWidget* Parent, LoginBoxParts Parts = {});
    void setParts(LoginBoxParts Parts) { FParts = std::move(Parts); }

    QLineEdit* scGPEdit_Username;
    QLineEdit* scGPPasswordEdit_PasswordLogin;
    QCheckBox* scGPCheckBox_StayLoggedAndSave;
    QPushButton* scGPButton_Login;
    QLabel* scGPLabel_ForgotPassword;

    // The "LOGIN" button's work.
    void scGPButton_LoginClick();
    // Opens the password-recovery page of the product site in the interface's language.
    void scGPLabel_ForgotPasswordClick();

protected:
    // A click on the "Forgot password" label.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Accepted(const QString& User, const QString& Password);

    LoginBoxParts FParts;
    bool FLoggingIn = false;
};

