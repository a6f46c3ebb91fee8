#include "foundation/input_validation.h"

#include "foundation/string_utils.h"

#include <QStringList>
#include <algorithm>

namespace {

bool AllDecimalDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsOctet(const QString& field) {
    // At most three digits, so that no long run of zeros or digits can overflow the conversion.
    return !field.isEmpty() && field.size() <= 3 && AllDecimalDigits(field) && field.toInt() <= 255;
}

}  // namespace

bool GF_IsValidIDRemote(const QString& Text) {
    const QString digits = RemoveBlanks(Text);
    return digits.size() == 9 && AllDecimalDigits(digits);
}

bool GF_IsValidIPv4(const QString& Text) {
    const QStringList fields = Text.split(u'.');
    return fields.size() == 4 && std::all_of(fields.begin(), fields.end(), IsOctet);
}

bool GF_IsValidIDOrIP(const QString& Text) { return GF_IsValidIDRemote(Text) || GF_IsValidIPv4(Text); }

bool GF_IsPasswordLongEnough(const QString& Text) { return Text.size() > 3; }
