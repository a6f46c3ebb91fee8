#pragma once
// The texts that carry a host's identifier and password to another user, with an expiry:
// connection strings and connect-back invitations (scrambled with the XOR-hex table, the password
// in clear) and session invitations (encrypted under the invitation pass phrase, the password's
// SHA-256 digest instead of the password). Their plaintext:
//   characters 1-14   expiry in UTC, "yyyymmddhhnnss"
//   characters 15-23  the issuing host's nine-digit identifier
//   the rest          the password or its digest; readers trim blanks at both ends.
// A code is valid while its expiry lies after now on the replaceable clock; at the expiry itself
// it has expired. Codes come from other users and peers: nothing here trusts them, logs, or
// throws. Pure functions; any thread.

#include "foundation/custom_types.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// Characters of the expiry and the identifier: the shortest plaintext that names a host.
inline constexpr int kCodeHeaderChars = 23;
// A code text longer than this is no code of ours (a plaintext holds at most a password or a
// digest), so it is refused before it is decoded.
inline constexpr int kMaxCodeTextChars = 4096;

enum class CodeCoding : uint8_t {
    XorHex,     // connection strings and connect-back invitations
    Encrypted,  // session invitations
};

struct CodePlaintext {
    QString expiry{};  // characters 1-14 as written
    QString id{};      // characters 15-23 as written
    QString secret{};  // the rest, trimmed
};

// What reading a code text found.
enum class CodeState : uint8_t {
    Empty,       // no text
    Unreadable,  // an XOR-hex text with a pair that is not hexadecimal, or a text far too long
    Expired,     // the expiry is not after now, or cannot be read as a date and time
    InvalidId,   // unexpired, but characters 15-23 are no nine-digit identifier
    Valid,
};

struct CodeReading {
    CodeState state = CodeState::Empty;
    CodePlaintext plain{};
    QDateTime expiryUtc{};  // invalid when the expiry could not be read
};

// The plaintext of an expiry, an identifier and a password or digest.
QString JoinCodePlaintext(const QDateTime& expiryUtc, const QString& id, const QString& secret);
// Splits a plaintext by character positions; a short text gives short or empty parts.
CodePlaintext SplitCodePlaintext(const QString& plaintext);

// "yyyymmddhhnnss" of a UTC instant, and back: the instant, or invalid when the text is not
// fourteen digits forming a date and time.
QString CodeExpiryText(const QDateTime& expiryUtc);
QDateTime ReadCodeExpiry(const QString& expiry);
// Whether the expiry lies after the clock's now (an invalid one never does).
bool IsCodeExpiryAfterNow(const QDateTime& expiryUtc);
// Exactly nine characters "0" to "9".
bool IsNineDigitCodeId(const QString& id);

// Now (UTC, whole seconds) moved on by `value` units. A value of 0 or less gives now (the code has
// expired as it is made); one beyond the fixed four-digit year stops at the last second of 9999.
QDateTime CodeExpiryAfter(CT_TimeUnit unit, int64_t value);

// The two codings of a plaintext. EncodeCode of the encrypted coding is empty when encryption
// failed.
QString EncodeCode(const QString& plaintext, CodeCoding coding);
// The plaintext, or empty when the text does not decode (a pair that is not hexadecimal, a text
// that does not decrypt). Decrypting a text that is not ours writes the encryption's own log line.
QString DecodeCode(const QString& code, CodeCoding coding);

// "dd/mm/yyyy hh:nn" of the expiry in local time, as the readers log it; empty when invalid.
QString CodeExpiryForLog(const QDateTime& expiryUtc);

// Decodes the text and judges it, in the order the readers report: empty, unreadable, expired,
// invalid identifier, valid.
CodeReading ReadCode(const QString& code, CodeCoding coding);
