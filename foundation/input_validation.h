#pragma once
// Checks of what a user types as a connection target or a password. None fails for any input.

#include <QString>

// After removing every blank, exactly nine decimal digits ("123 456 789" is valid).
bool GF_IsValidIDRemote(const QString& Text);
// Split strictly at "." (blanks do not separate) into exactly four fields, each a decimal number
// from 0 to 255 written with digits only.
bool GF_IsValidIPv4(const QString& Text);
// GF_IsValidIDRemote or GF_IsValidIPv4.
bool GF_IsValidIDOrIP(const QString& Text);
// More than three characters.
bool GF_IsPasswordLongEnough(const QString& Text);
