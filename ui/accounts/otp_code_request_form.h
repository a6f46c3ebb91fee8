#pragma once
// The verification-code dialog every login that asks for a second factor shows: six digits, "Ok"
// and "Cancel". The caller shows it modally and reads _otpcode after result 1 (OK); 3 means
// cancelled or closed. The "invalid code" mark shows while the current outgoing attempt carries
// the error "MFA_INVALID" and goes at the first edit.
//
// Threads: main thread.

#include "ui/borderless_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TForm_OtpCodeRequest : public TBorderlessDialog {
public:
    // Owner: the window the dialog is centred on (null: the main window, if any).
    explicit TForm_OtpCodeRequest(QWidget* Owner);

    // The confirmed code; empty unless the result is 1.
    QString _otpcode;

    QLineEdit* scGPEdit_VerificationCode;
    QLabel* scGPLabel_MFaIstructionsDown;
    QToolButton* scGPCharGlyphButton_AccountCheck;
    QPushButton* btnEnable;
    QPushButton* btnAnnulla;

    // The mark says "invalid code" (visible text in the error colour).
    bool InvalidCodeMarkShown() const;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void RefreshInvalidCodeMark();
    void CodeChanged();
    void Confirm();
    void Cancel();
};
