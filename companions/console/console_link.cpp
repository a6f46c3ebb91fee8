#include "companions/console/console_link.h"

#include "foundation/input_validation.h"
#include "foundation/string_encryption.h"


namespace {

constexpr int kExpiryLength = 14;
constexpr int kIdLength = 9;

// The six-bit value of a URL-safe Base64 character, -1 for anything outside the alphabet.
int UrlSafeValue(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'-')
        return 62;
    if (c == u'_')
        return 63;
    return -1;
}

bool IsTrimmed(QChar c) { return c.unicode() <= 0x20; }

// What a console password loses at both ends: blanks and control characters.
QString TrimBlanksAndControls(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QDateTime ExpiryUtc(const QString& text) {
    if (text.size() != kExpiryLength)
        return {};
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return {};
    const QDate date(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    const QTime time(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

QByteArray DecodeUrlSafeBase64(const QString& Text) {
    QByteArray bytes;
    bytes.reserve(Text.size() * 3 / 4);
    uint32_t bits = 0;
    int bitCount = 0;
    for (QChar c : Text) {
        const int value = UrlSafeValue(c.unicode());
        if (value < 0)
            continue;
        bits = (bits << 6) | uint32_t(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.append(char((bits >> bitCount) & 0xFF));
        }
        bits &= (1u << bitCount) - 1;
    }
    return bytes;
}

ConsoleLinkCommand ConsoleLinkCommand::fromPlainText(const QString& Plain) {
    return {.ExpiryText = Plain.left(kExpiryLength),
            .Id = Plain.mid(kExpiryLength, kIdLength),
            .Password = TrimBlanksAndControls(Plain.mid(kExpiryLength + kIdLength))};
}

ConsoleLinkCommand ConsoleLinkCommand::fromArgument(const QString& Argument) {
    const qsizetype slashes = Argument.indexOf(QStringLiteral("//"));
    const QString payload = slashes < 0 ? QString() : Argument.mid(slashes + 1);
    const QString cipherText = QString::fromUtf8(DecodeUrlSafeBase64(payload));
    return fromPlainText(DecryptBytes128(cipherText, ConsolePassPhrase()));
}

ConsoleLinkCheck CheckConsoleLink(const ConsoleLinkCommand& Command, const QDateTime& Now) {
    const QDateTime expiry = ExpiryUtc(Command.ExpiryText);
    if (!expiry.isValid())
        return {.Validity = ConsoleLinkValidity::Expired, .ExpiryLocalText = QStringLiteral("30/12/1899 00:00")};
    const QString localText = expiry.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    if (Now >= expiry)
        return {.Validity = ConsoleLinkValidity::Expired, .ExpiryLocalText = localText};
    if (!GF_IsValidIDRemote(Command.Id))
        return {.Validity = ConsoleLinkValidity::InvalidId, .ExpiryLocalText = localText};
    return {.Validity = ConsoleLinkValidity::Valid, .ExpiryLocalText = localText};
}
