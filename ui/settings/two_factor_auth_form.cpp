#include "ui/settings/two_factor_auth_form.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "server/rest_thread.h"
#include "ui/form_translation.h"
#include "ui/home/qr_bitmap.h"
#include "ui/kit/verification_code_entry.h"
#include "ui/message_functions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCodeLength = 6;
constexpr int kQrBoxSide = 220;

void Log(const QString& text, bool forced) { GF_WriteLog(QStringLiteral("[TForm_TwoFactorAuth.") + text, forced); }

// The QR code's box: white, the bitmap enlarged into its top-left corner.
class QrPaintBox : public QWidget {
public:
    QrPaintBox(const QImage& Bitmap, QWidget* Parent) : QWidget(Parent), FBitmap(Bitmap) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QRect target = QrPaintRect(size(), FBitmap.size());
        if (!target.isEmpty())
            painter.drawImage(target, FBitmap);
    }

private:
    const QImage& FBitmap;
};

void RunAndWait(TRestThread& worker) {
    worker.Start();
    worker.WaitWithoutBlockingApp();
}

}  // namespace

TForm_TwoFactorAuth::TForm_TwoFactorAuth(QWidget* Owner, MainFormHandle<IStatusRole> Window)
    : TBorderlessDialog(Owner, QStringLiteral("Form_TwoFactorAuth"), QSize(440, 560), QStringLiteral("CloseButton_GR")),
      _fmain(std::move(Window)) {
    setWindowTitle(QStringLiteral("Two-factor authentication"));
    scGPLabel_MFaIstructionsUp = new QLabel(
        QStringLiteral("Scan this barcode with your authenticator app, or type the code below it into the app."), this);
    scGPLabel_MFaIstructionsUp->setObjectName(QStringLiteral("scGPLabel_MFaIstructionsUp"));
    scGPLabel_MFaIstructionsUp->setWordWrap(true);

    // The caption shows until the code is drawn over it.
    scGPPanel_BarCode = new QLabel(this);
    scGPPanel_BarCode->setObjectName(QStringLiteral("scGPPanel_BarCode"));
    scGPPanel_BarCode->setFixedSize(kQrBoxSide, kQrBoxSide);
    scGPPanel_BarCode->setAlignment(Qt::AlignCenter);
    PaintBox_QrCode = new QrPaintBox(FQRCodeBitmap, scGPPanel_BarCode);
    PaintBox_QrCode->setObjectName(QStringLiteral("PaintBox_QrCode"));
    PaintBox_QrCode->setGeometry(0, 0, kQrBoxSide, kQrBoxSide);
    PaintBox_QrCode->hide();

    scGPLabel_Code = new QLabel(this);
    scGPLabel_Code->setObjectName(QStringLiteral("scGPLabel_Code"));
    scGPLabel_Code->setAlignment(Qt::AlignCenter);
    scGPLabel_Code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scGPLabel_MFaIstructionsDown = new QLabel(QStringLiteral("Type the 6-digit verification code the app shows"), this);
    scGPLabel_MFaIstructionsDown->setObjectName(QStringLiteral("scGPLabel_MFaIstructionsDown"));
    scGPLabel_MFaIstructionsDown->setWordWrap(true);
    scGPEdit_VerificationCode = new QLineEdit(this);
    scGPEdit_VerificationCode->setObjectName(QStringLiteral("scGPEdit_VerificationCode"));
    scGPEdit_VerificationCode->setMaxLength(kCodeLength);
    scGPEdit_VerificationCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), scGPEdit_VerificationCode));
    btnAnnulla = new QPushButton(QStringLiteral("Cancel"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnEnable = new QPushButton(QStringLiteral("Enable authentication"), this);
    btnEnable->setObjectName(QStringLiteral("btnEnable"));
    btnEnable->setEnabled(false);
    // Enter in the box confirms through CodeChanged's rule only; no button takes it as default.
    btnAnnulla->setAutoDefault(false);
    btnEnable->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(30, 16, 30, 0);
    fields->setSpacing(10);
    fields->addWidget(scGPLabel_MFaIstructionsUp);
    fields->addWidget(scGPPanel_BarCode, 0, Qt::AlignHCenter);
    fields->addWidget(scGPLabel_Code);
    fields->addWidget(scGPLabel_MFaIstructionsDown);
    fields->addWidget(scGPEdit_VerificationCode);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({btnAnnulla, btnEnable});

    WireVerificationCodeEntry({.owner = this,
                               .box = scGPEdit_VerificationCode,
                               .confirmButton = btnEnable,
                               .cancelButton = btnAnnulla,
                               .changed = [this] { CodeChanged(); },
                               .confirm = [this] { btnOKClick(); },
                               .cancel = [this] { Cancel(); }});

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
}

QString TForm_TwoFactorAuth::SecretOf(const QString& ProvisioningText) {
    static const QString kKey = QStringLiteral("secret=");
    const qsizetype start = ProvisioningText.indexOf(kKey);
    if (start < 0)
        return {};
    const qsizetype from = start + kKey.size();
    const qsizetype end = ProvisioningText.indexOf(QLatin1Char('&'), from);
    return ProvisioningText.mid(from, end < 0 ? -1 : end - from);
}

void TForm_TwoFactorAuth::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    scGPEdit_VerificationCode->setFocus();
    if (FStarted)
        return;
    FStarted = true;
    scGPPanel_BarCode->setText(LF_TradStr(QStringLiteral("Generating barcode ..")));
    QTimer::singleShot(0, this, [this] { StepRequestProvisioning(); });
}

void TForm_TwoFactorAuth::StepRequestProvisioning() {
    _fmain.with([](IStatusRole& window) { window.ShowThreadBar(); });
    TRestThread worker(oRequestEnableMFA);
    worker.SetDeviceGuid(GV_Device_GUID.get());
    worker.SetIdRemote(GV_IDRemote.get());
    // Cancelled or gone with the window while the request ran: nothing more to show.
    const QPointer<TForm_TwoFactorAuth> alive(this);
    RunAndWait(worker);
    if (!alive)
        return;
    if (worker.get_result()) {
        FProvisioningText = worker.ConnstrbarcodeMFA();
        _cookieNameWF = worker.CookieNameRT();
        _cookieValueWF = worker.CookieValueRT();
    } else {
        Log(QStringLiteral("StepRequestProvisioning] no barcode ") + worker.get_msg_err(), true);
    }
    QTimer::singleShot(kStepPauseMs, this, [this] { StepShowProvisioning(); });
}

// Without a provisioning text the caption stays and only Cancel leads on.
void TForm_TwoFactorAuth::StepShowProvisioning() {
    if (FProvisioningText.isEmpty() || FConfirming)
        return;
    UpdateQrCode(FProvisioningText);
    scGPLabel_Code->setText(SecretOf(FProvisioningText));
    FProvisioned = true;
    CodeChanged();
}

void TForm_TwoFactorAuth::UpdateQrCode(const QString& Text) {
    // The provisioning text carries the factor's secret: the log names its length only.
    Log(QStringLiteral("UpdateQrCode] code of %1 characters").arg(Text.size()), true);
    if (FQRCodeBitmap.isNull())
        Log(QStringLiteral("UpdateQrCode] QRCodeBitmap = nil so create "), false);
    FQRCodeBitmap = MakeProvisioningQrBitmap(Text);
    PaintBox_QrCode->setVisible(!FQRCodeBitmap.isNull());
    PaintBox_QrCode->update();
}

// Recomputed on every change, so a box emptied after six digits cannot confirm an empty code;
// and only with an enrolment to confirm, which a failed provisioning request does not give.
void TForm_TwoFactorAuth::CodeChanged() {
    static const QRegularExpression kSixDigits(QStringLiteral("^[0-9]{6}$"));
    btnEnable->setEnabled(FProvisioned && !FConfirming && kSixDigits.match(scGPEdit_VerificationCode->text()).hasMatch());
}

void TForm_TwoFactorAuth::btnOKClick() {
    if (FConfirming)
        return;
    FConfirming = true;
    setCursor(Qt::WaitCursor);
    btnEnable->setEnabled(false);
    btnAnnulla->setEnabled(false);
    CloseButton()->setEnabled(false);
    QTimer::singleShot(0, this, [this] { StepConfirm(); });
    done(QDialog::Accepted);
}

void TForm_TwoFactorAuth::StepConfirm() {
    TRestThread worker(oEnableMFA);
    worker.AuthcodeMFA(scGPEdit_VerificationCode->text());
    worker.CookieNameRT(_cookieNameWF);
    worker.CookieValueRT(_cookieValueWF);
    const QPointer<TForm_TwoFactorAuth> alive(this);
    RunAndWait(worker);
    if (!alive)
        return;
    FEnabled = worker.get_result();
    QTimer::singleShot(kStepPauseMs, this, [this] { StepReport(); });
}

void TForm_TwoFactorAuth::StepReport() {
    if (FEnabled) {
        MU_ShowInfo(QStringLiteral("Success"), QStringLiteral("Two-factor Authentication enabled"));
        // Stored before the switch is set: a switch that a reload of the settings turned off
        // meanwhile then agrees with the store when it goes on again, instead of opening a dialog.
        if (TDBUser* user = GV_UserDB.load())
            user->SetConfigValue(QStringLiteral("EnableMFA"), QStringLiteral("1"), 1);
        _fmain.with([](IStatusRole& window) {
            window.EnableDisable2FASavedLogin(1);
            window.EnableDisableToggleEnable2FA(1);
        });
    } else {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("Two-factor Authentication not enabled. Please try again"));
        _fmain.with([](IStatusRole& window) { window.EnableDisableToggleEnable2FA(0); });
    }
    deleteLater();
}

void TForm_TwoFactorAuth::Cancel() {
    if (FConfirming)
        return;
    _fmain.with([](IStatusRole& window) { window.EnableDisableToggleEnable2FA(0); });
    done(3);
    deleteLater();
}

void TForm_TwoFactorAuth::CloseButtonClicked() { Cancel(); }

// Escape is the close button's way out.
void TForm_TwoFactorAuth::reject() { Cancel(); }

void TForm_TwoFactorAuth::done(int Result) {
    FQRCodeBitmap = QImage();
    TBorderlessDialog::done(Result);
}
