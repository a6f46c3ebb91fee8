#pragma once
// A management-console link, "zandrexremote://" + payload: the payload is URL-safe Base64 of the
// standard Base64 form of an AES-128 ciphertext under the console pass phrase; decrypted, it reads
// by position: characters 1-14 the expiry in UTC ("yyyymmddhhnnss"), 15-23 the host's nine-digit
// identifier, 24 on the host's password. Nothing here throws and nothing is logged; every input
// gives a command (an undecryptable one is empty and therefore expired).

#include <QByteArray>
#include <QDateTime>
#include <QString>

inline constexpr char kConsoleLinkScheme[] = "zandrexremote://";

// URL-safe Base64 (RFC 4648: "-" and "_"): every character outside the alphabet is skipped, so the
// slash before the payload, a browser's trailing "/" and any padding vanish; a last group of one
// character (six bits) gives no byte.
QByteArray DecodeUrlSafeBase64(const QString& Text);

struct ConsoleLinkCommand {
    QString ExpiryText;  // positions 1-14, as written
    QString Id;          // positions 15-23, as written
    QString Password;    // from position 24, without leading and trailing blanks and control characters

    // The plain command split by position.
    static ConsoleLinkCommand fromPlainText(const QString& Plain);
    // The argument decoded: the text after the first "//", then the two Base64 layers and the
    // decryption.
    static ConsoleLinkCommand fromArgument(const QString& Argument);
};

enum class ConsoleLinkValidity { Valid, Expired, InvalidId };

struct ConsoleLinkCheck {
    ConsoleLinkValidity Validity = ConsoleLinkValidity::Expired;
    // The expiry in local time, "dd/mm/yyyy hh:nn", for the log line of an expired command.
    QString ExpiryLocalText;
};

// Valid when the expiry lies after Now and the identifier is nine digits once blanks are removed.
// The instants are compared as such, so the local time zone (and a daylight-saving change between
// them) cannot move the verdict; an unreadable expiry is expired.
ConsoleLinkCheck CheckConsoleLink(const ConsoleLinkCommand& Command, const QDateTime& Now);
