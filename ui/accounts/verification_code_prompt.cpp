#include "ui/accounts/verification_code_prompt.h"

#include "ui/accounts/otp_code_request_form.h"

#include <QLabel>

std::optional<QString> AskVerificationCode(const QString& Instruction) {
    TForm_OtpCodeRequest dialog(nullptr);
    if (!Instruction.isEmpty())
        dialog.scGPLabel_MFaIstructionsDown->setText(Instruction);
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog._otpcode;
}
