#pragma once
// The password of a computer to connect to ("Authentication"): at least 4 characters, blanks
// included. The caller shows it modally and reads _pwd, which stays empty unless confirmed.

#include "ui/borderless_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFRM_REQUEST_PASSWORD : public TBorderlessDialog {
public:
    // Owner: the main window, on which the dialog is centred.
    explicit TFRM_REQUEST_PASSWORD(QWidget* Owner);

    QString _pwd;
    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* btnClose;
    QPushButton* btnConnect;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Connect();
};
