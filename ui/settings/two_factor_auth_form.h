#pragma once
// The dialog that switches this computer's second factor on: it asks the web service for a
// provisioning text, shows it as a QR code with its secret in clear, and confirms the first
// six-digit code the user's authenticator shows. It runs on its own once shown modally: cancelled
// or closed, it tells the window to put the main switch back off; confirmed, it hides at once and
// finishes in the background (the confirmation, then a success or failure box, the window's two
// switches and the stored "EnableMFA"), then deletes itself. The steps run on the main thread
// half a second apart; each web-API call keeps the window's events running while it waits.
//
// Threads: main thread.

#include "mainform/main_form_lifetime.h"
#include "mainform/status_role.h"
#include "ui/borderless_dialog.h"

#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_TwoFactorAuth : public TBorderlessDialog {
public:
    // The pause between two steps.
    static constexpr int kStepPauseMs = 500;

    // Owner: the main window, which owns the dialog until it deletes itself. Window: the main
    // window's busy bar and switches, reached only while the window lives.
    TForm_TwoFactorAuth(QWidget* Owner, MainFormHandle<IStatusRole> Window);

    // The characters after the first "secret=" up to the next "&" or the end; empty without it.
    static QString SecretOf(const QString& ProvisioningText);

    QLabel* scGPPanel_BarCode;
    QWidget* PaintBox_QrCode;
    QLabel* scGPLabel_Code;
    QLabel* scGPLabel_MFaIstructionsUp;
    QLabel* scGPLabel_MFaIstructionsDown;
    QLineEdit* scGPEdit_VerificationCode;
    QPushButton* btnEnable;
    QPushButton* btnAnnulla;

    // One pixel per module; null before the code is drawn and after the dialog closed.
    const QImage& QRCodeBitmap() const { return FQRCodeBitmap; }

protected:
    void showEvent(QShowEvent* Event) override;
    void CloseButtonClicked() override;
    void reject() override;
    void done(int Result) override;

private:
    void StepRequestProvisioning();
    void StepShowProvisioning();
    void UpdateQrCode(const QString& Text);
    void CodeChanged();
    void btnOKClick();
    void StepConfirm();
    void StepReport();
    void Cancel();

    MainFormHandle<IStatusRole> _fmain;
    QImage FQRCodeBitmap;
    QString FProvisioningText;
    QString _cookieNameWF;
    QString _cookieValueWF;
    bool FStarted = false;
    // The code and the secret are shown: there is an enrolment to confirm.
    bool FProvisioned = false;
    bool FConfirming = false;
    bool FEnabled = false;
};
