#include "ui/accounts/otp_code_request_form.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "ui/form_translation.h"
#include "ui/kit/verification_code_entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCodeLength = 6;
// $000C43F4: red F4, green 43, blue 0C.
const QColor kErrorColour(0xF4, 0x43, 0x0C);
const QString kTag = QStringLiteral("[TForm_OtpCodeRequest.create] ");

}  // namespace

TForm_OtpCodeRequest::TForm_OtpCodeRequest(QWidget* Owner)
    : TBorderlessDialog(Owner, QStringLiteral("Form_OtpCodeRequest"), QSize(420, 230), QStringLiteral("CloseButton_GR")) {
    setWindowTitle(QStringLiteral("Two-factor authentication"));
    scGPLabel_MFaIstructionsDown =
        new QLabel(QStringLiteral("Remote client requires two-factor authentication. Type Verification code"), this);
    scGPLabel_MFaIstructionsDown->setObjectName(QStringLiteral("scGPLabel_MFaIstructionsDown"));
    scGPLabel_MFaIstructionsDown->setWordWrap(true);
    scGPEdit_VerificationCode = new QLineEdit(this);
    scGPEdit_VerificationCode->setObjectName(QStringLiteral("scGPEdit_VerificationCode"));
    scGPEdit_VerificationCode->setMaxLength(kCodeLength);
    scGPEdit_VerificationCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), scGPEdit_VerificationCode));
    scGPCharGlyphButton_AccountCheck = new QToolButton(this);
    scGPCharGlyphButton_AccountCheck->setObjectName(QStringLiteral("scGPCharGlyphButton_AccountCheck"));
    scGPCharGlyphButton_AccountCheck->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    scGPCharGlyphButton_AccountCheck->setAutoRaise(true);
    btnAnnulla = new QPushButton(QStringLiteral("Cancel"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnEnable = new QPushButton(QStringLiteral("Ok"), this);
    btnEnable->setObjectName(QStringLiteral("btnEnable"));
    btnEnable->setEnabled(false);
    // Enter in the box confirms through CodeChanged's rule only; no button takes it as default.
    btnAnnulla->setAutoDefault(false);
    btnEnable->setAutoDefault(false);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(30, 16, 30, 0);
    fields->addWidget(scGPLabel_MFaIstructionsDown);
    fields->addWidget(scGPEdit_VerificationCode);
    fields->addWidget(scGPCharGlyphButton_AccountCheck);
    fields->addStretch(1);
    BodyLayout()->addLayout(fields, 1);
    AddButtonRow({btnAnnulla, btnEnable});

    WireVerificationCodeEntry({.owner = this,
                               .box = scGPEdit_VerificationCode,
                               .confirmButton = btnEnable,
                               .cancelButton = btnAnnulla,
                               .changed = [this] { CodeChanged(); },
                               .confirm = [this] { Confirm(); },
                               .cancel = [this] { Cancel(); }});

    LF_ExportCaptions(this);
    LF_TranslateForm(this, 0, false);
    RefreshInvalidCodeMark();
}

bool TForm_OtpCodeRequest::InvalidCodeMarkShown() const { return !scGPCharGlyphButton_AccountCheck->text().isEmpty(); }

void TForm_OtpCodeRequest::showEvent(QShowEvent* Event) {
    TBorderlessDialog::showEvent(Event);
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    scGPEdit_VerificationCode->setFocus();
}

void TForm_OtpCodeRequest::RefreshInvalidCodeMark() {
    const TNewConnectionParam attempt = GV_NewConnectionParam.get();
    if (attempt.Error) {
        GF_WriteLog(kTag + QStringLiteral("GV_NewConnectionParam.Error = true"), false);
        GF_WriteLog(kTag + QStringLiteral("GV_NewConnectionParam.ErrorType ") + attempt.ErrorType, false);
        GF_WriteLog(kTag + QStringLiteral("GV_NewConnectionParam.PrevErrorType ") + attempt.PrevErrorType, false);
    }
    const bool invalid = attempt.Error && attempt.PrevErrorType == QLatin1String("MFA_INVALID");
    scGPCharGlyphButton_AccountCheck->setText(invalid ? LF_TradStr(QStringLiteral("invalid code")) : QString());
    // The mark keeps its place when empty, so the dialog does not jump at the first edit.
    scGPCharGlyphButton_AccountCheck->setStyleSheet(
        invalid ? QStringLiteral("color: %1;").arg(kErrorColour.name()) : QStringLiteral("color: transparent;"));
}

void TForm_OtpCodeRequest::CodeChanged() {
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.PrevErrorType.clear(); });
    RefreshInvalidCodeMark();
    // Recomputed on every change, so a box emptied after six digits cannot confirm an empty code.
    const QString code = scGPEdit_VerificationCode->text();
    static const QRegularExpression kSixDigits(QStringLiteral("^[0-9]{6}$"));
    btnEnable->setEnabled(kSixDigits.match(code).hasMatch());
}

void TForm_OtpCodeRequest::Confirm() {
    _otpcode = scGPEdit_VerificationCode->text();
    done(1);
}

void TForm_OtpCodeRequest::Cancel() {
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.PrevErrorType.clear(); });
    _otpcode.clear();
    done(3);
}
