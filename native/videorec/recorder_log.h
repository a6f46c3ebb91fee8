#pragma once
// The recorder library's own log: standard error, or the file named by ZRQUOL_LOG_FILE, as the
// real-time library does, with the bracketed name of the operation first.

#include <string>

namespace videorec {

// Any thread; a line is written whole.
void logLine(const std::string& text);

}  // namespace videorec
