#pragma once
// The message of the exception being handled, for the "[Operation] EX " + message log lines of
// catch (...) blocks. Call only inside a catch block.

#include <QString>

QString CurrentExceptionText();
