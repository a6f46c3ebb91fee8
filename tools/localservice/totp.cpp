#include "tools/localservice/totp.h"

#include "platform/clock.h"

#include <QRandomGenerator>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

constexpr int64_t kStepSeconds = 30;
constexpr uint32_t kCodeModulus = 1000000;
const QString kBase32Alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");

}  // namespace

std::optional<QByteArray> DecodeBase32(const QString& text) {
    QByteArray bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (const QChar character : text) {
        if (character == u'=' || character.isSpace())
            continue;
        const qsizetype value = kBase32Alphabet.indexOf(character.toUpper());
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 5) | uint32_t(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

QString EncodeBase32(const QByteArray& bytes) {
    QString text;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | uint8_t(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.append(kBase32Alphabet.at((buffer >> bits) & 0x1F));
        }
    }
    if (bits > 0)
        text.append(kBase32Alphabet.at((buffer << (5 - bits)) & 0x1F));
    return text;
}

QString NewTotpSecret() {
    QByteArray secret(20, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    return EncodeBase32(secret);
}

QString TotpCode(const QByteArray& secret, int64_t unixSeconds) {
    uint64_t counter = uint64_t(unixSeconds / kStepSeconds);
    unsigned char message[8];
    for (int index = 7; index >= 0; --index, counter >>= 8)
        message[index] = static_cast<unsigned char>(counter & 0xFF);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    HMAC(EVP_sha1(), secret.constData(), int(secret.size()), message, sizeof message, digest, &digestLength);
    const int offset = digest[digestLength - 1] & 0x0F;
    const uint32_t binary = (uint32_t(digest[offset] & 0x7F) << 24) | (uint32_t(digest[offset + 1]) << 16) |
                            (uint32_t(digest[offset + 2]) << 8) | uint32_t(digest[offset + 3]);
    return QStringLiteral("%1").arg(binary % kCodeModulus, 6, 10, QLatin1Char('0'));
}

QString CurrentTotpCode(const QString& base32Secret) {
    const std::optional<QByteArray> secret = DecodeBase32(base32Secret);
    if (!secret)
        return {};
    return TotpCode(*secret, Clock::currentDateTime().toSecsSinceEpoch());
}

// A code read in the last seconds of its step arrives in the next one: the step before still
// counts, as authenticators' users expect; a code of a later step never does.
bool TotpCodeMatches(const QString& base32Secret, const QString& code) {
    const std::optional<QByteArray> secret = DecodeBase32(base32Secret);
    if (!secret || code.isEmpty())
        return false;
    const int64_t now = Clock::currentDateTime().toSecsSinceEpoch();
    return code == TotpCode(*secret, now) || code == TotpCode(*secret, now - kStepSeconds);
}
