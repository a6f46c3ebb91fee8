#pragma once
// Asks for a second-factor code with the verification-code dialog (TForm_OtpCodeRequest), shown
// modally over the main window. Main thread.

#include <QString>
#include <optional>

// The code confirmed with "Ok"; nothing when cancelled or closed. `Instruction` replaces the
// dialog's lower text when not empty.
std::optional<QString> AskVerificationCode(const QString& Instruction = QString());
