// One code text, as another user pastes it or a peer sends it, through every reader of codes:
// none may crash or throw, and whatever a reader accepts holds what it promises (a nine-digit
// identifier, a readable expiry, a plaintext that codes back to the same parts).

#include "server/connection_code_checks.h"
#include "server/connection_codes.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckReading(const QString& text, CodeCoding coding) {
    const CodeReading reading = ReadCode(text, coding);
    if (reading.state != CodeState::Valid)
        return;
    if (!IsNineDigitCodeId(reading.plain.id) || !IsCodeExpiryAfterNow(reading.expiryUtc))
        std::abort();
    const QString again = EncodeCode(JoinCodePlaintext(reading.expiryUtc, reading.plain.id, reading.plain.secret), coding);
    const CodePlaintext plain = SplitCodePlaintext(DecodeCode(again, coding));
    if (plain.id != reading.plain.id || plain.expiry != reading.plain.expiry)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    GF_IsHexText(text);
    if (GF_IsValidConnectionString(text)) {
        const CodePlaintext plain = SplitCodePlaintext(DecodeCode(text.trimmed(), CodeCoding::XorHex));
        if (!IsNineDigitCodeId(plain.id) || !ReadCodeExpiry(plain.expiry).isValid())
            std::abort();
    }
    const QString inviter = CheckInviteConnectionCODE(text);
    if (!inviter.isEmpty() && !IsNineDigitCodeId(inviter))
        std::abort();
    TDateTime expiry = -1;
    const QString sessionInviter = CheckConnectionCODE(text, expiry);
    if (!sessionInviter.isEmpty() && (!IsNineDigitCodeId(sessionInviter) || expiry <= 0))
        std::abort();
    if (sessionInviter.isEmpty() && expiry != 0)
        std::abort();
    GF_isValidInviteConnString(text);
    CheckReading(text, CodeCoding::XorHex);
    CheckReading(text, CodeCoding::Encrypted);
    return 0;
}
