#pragma once
// The readers of connection codes that only judge them: the home page's test for a pasted
// connection string, the inbox's test of a session invitation, and the identifier of a received
// invitation. Codes come from other users and peers; none of these raises to its caller, and an
// identifier read from a code reaches a log line only cleaned of control characters.
// Any thread (they log through the program log).

#include "foundation/custom_types.h"

#include <QString>

// The text contains at least one run of hexadecimal digits, anywhere (not anchored).
bool GF_IsHexText(const QString& Text);
// The home page's test, after trimming: only hexadecimal digits, an even number of them, at least
// the expiry and the identifier (46 digits), and a plaintext whose expiry reads as a date and time
// and whose characters 15-23 are a nine-digit identifier. The expiry is not compared with now, so
// that a stale string reaches the connection, which says "String validity expired" rather than
// taking the text for a mistyped identifier.
bool GF_IsValidConnectionString(const QString& Text);
// A session-invitation code (encrypted) whose expiry lies after now.
bool GF_isValidInviteConnString(const QString& Code);

// The identifier of an unexpired XOR-hex code (a connect-back invitation), else empty.
QString CheckInviteConnectionCODE(const QString& Code);
// The identifier of an unexpired encrypted code (a session invitation) and, in Expiry, its expiry
// in local time (0 when it was not read); else empty.
QString CheckConnectionCODE(const QString& Code, TDateTime& Expiry);
