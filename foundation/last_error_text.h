#pragma once
// The text of the calling thread's last system error (LastError).

#include <QString>

// Empty when the last error is 0; else its message, preceded by the code and " - " when asked.
QString GF_GetLastErrorText(bool WithCode);
