#pragma once
// Time-based one-time codes (HMAC-SHA1, 30-second steps, 6 digits), as authenticator apps make
// them, and the base32 text their secrets travel in.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The bytes of an RFC 4648 base32 text (letters in either case, padding and blanks ignored);
// nothing when it holds another character.
std::optional<QByteArray> DecodeBase32(const QString& text);

// The base32 text of `bytes`, upper case, without padding.
QString EncodeBase32(const QByteArray& bytes);

// A new random secret of 160 bits as base32, for an authenticator enrolment.
QString NewTotpSecret();

// The 6-digit code of `secret` (raw bytes) for the 30-second step holding `unixSeconds`.
QString TotpCode(const QByteArray& secret, int64_t unixSeconds);

// The code of a base32 secret at the service clock's present moment; empty for a secret that is
// not base32.
QString CurrentTotpCode(const QString& base32Secret);

// Whether `code` is the base32 secret's code of the current step or of the step before (a code
// typed as its step turned).
bool TotpCodeMatches(const QString& base32Secret, const QString& code);
