#include "server/connection_codes.h"

#include "foundation/string_encryption.h"
#include "foundation/xor_hex_scrambler.h"
#include "platform/clock.h"

namespace {

constexpr int kExpiryChars = 14;
constexpr int kIdChars = 9;
const QString kExpiryFormat = QStringLiteral("yyyyMMddHHmmss");

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Every pair of the text is hexadecimal; a trailing odd character is never read.
bool PairsAreHex(const QString& text) {
    const qsizetype read = text.size() - text.size() % 2;
    for (qsizetype i = 0; i < read; ++i)
        if (!IsHexDigit(text.at(i)))
            return false;
    return true;
}

int Digits(const QString& text, qsizetype from, qsizetype count) { return text.mid(from, count).toInt(); }

int64_t SecondsPerUnit(CT_TimeUnit unit) {
    switch (unit) {
    case CT_TimeUnit::Seconds:
        return 1;
    case CT_TimeUnit::minutes:
        return 60;
    case CT_TimeUnit::hours:
        return 3600;
    case CT_TimeUnit::days:
        return 86400;
    }
    return 1;
}

QDateTime NowUtcWholeSeconds() {
    const QDateTime now = Clock::currentDateTime().toUTC();
    return now.addMSecs(-now.time().msec());
}

}  // namespace

QString JoinCodePlaintext(const QDateTime& expiryUtc, const QString& id, const QString& secret) {
    return CodeExpiryText(expiryUtc) + id + secret;
}

CodePlaintext SplitCodePlaintext(const QString& plaintext) {
    return {.expiry = plaintext.left(kExpiryChars),
            .id = plaintext.mid(kExpiryChars, kIdChars),
            .secret = plaintext.mid(kCodeHeaderChars).trimmed()};
}

QString CodeExpiryText(const QDateTime& expiryUtc) { return expiryUtc.toUTC().toString(kExpiryFormat); }

QDateTime ReadCodeExpiry(const QString& expiry) {
    if (expiry.size() != kExpiryChars)
        return {};
    for (QChar c : expiry)
        if (!IsDigit(c))
            return {};
    const QDate date(Digits(expiry, 0, 4), Digits(expiry, 4, 2), Digits(expiry, 6, 2));
    const QTime time(Digits(expiry, 8, 2), Digits(expiry, 10, 2), Digits(expiry, 12, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString CodeExpiryForLog(const QDateTime& expiryUtc) {
    return expiryUtc.isValid() ? expiryUtc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

bool IsCodeExpiryAfterNow(const QDateTime& expiryUtc) {
    return expiryUtc.isValid() && expiryUtc > Clock::currentDateTime();
}

bool IsNineDigitCodeId(const QString& id) {
    if (id.size() != kIdChars)
        return false;
    for (QChar c : id)
        if (!IsDigit(c))
            return false;
    return true;
}

QDateTime CodeExpiryAfter(CT_TimeUnit unit, int64_t value) {
    const QDateTime now = NowUtcWholeSeconds();
    if (value <= 0)
        return now;  // expired as it is made
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    const int64_t perUnit = SecondsPerUnit(unit);
    if (value > now.secsTo(last) / perUnit)
        return last;
    return now.addSecs(value * perUnit);
}

QString EncodeCode(const QString& plaintext, CodeCoding coding) {
    if (coding == CodeCoding::XorHex)
        return EncryptXorHex(plaintext);
    return EncryptString128(plaintext, InvitationPassPhrase());
}

QString DecodeCode(const QString& code, CodeCoding coding) {
    if (coding == CodeCoding::XorHex)
        return PairsAreHex(code) ? DecryptXorHex(code) : QString();
    return DecryptString128(code, InvitationPassPhrase());
}

CodeReading ReadCode(const QString& code, CodeCoding coding) {
    CodeReading reading;
    if (code.isEmpty())
        return reading;
    if (code.size() > kMaxCodeTextChars || (coding == CodeCoding::XorHex && !PairsAreHex(code))) {
        reading.state = CodeState::Unreadable;
        return reading;
    }
    reading.plain = SplitCodePlaintext(DecodeCode(code, coding));
    reading.expiryUtc = ReadCodeExpiry(reading.plain.expiry);
    if (!IsCodeExpiryAfterNow(reading.expiryUtc))
        reading.state = CodeState::Expired;
    else if (!IsNineDigitCodeId(reading.plain.id))
        reading.state = CodeState::InvalidId;
    else
        reading.state = CodeState::Valid;
    return reading;
}
