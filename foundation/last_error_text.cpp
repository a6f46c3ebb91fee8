#include "foundation/last_error_text.h"

#include "platform/last_error.h"

QString GF_GetLastErrorText(bool WithCode) {
    const uint32_t code = LastError::get();
    if (code == LastError::NoError)
        return {};
    const QString message = LastError::message(code);
    return WithCode ? QString::number(code) + QStringLiteral(" - ") + message : message;
}
