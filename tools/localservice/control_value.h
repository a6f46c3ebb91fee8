#pragma once
// The "control" value of the signalling frames that carry the access password: the SHA-256 of
// the password's UTF-8 followed by the shared salt, as 64 lower-case hexadecimal digits.

#include <QString>

QString SignallingControlValue(const QString& password);
