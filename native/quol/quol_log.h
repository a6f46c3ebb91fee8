#pragma once
// The library's own log. The program cannot see inside the library, so every fault the library
// handles (a rejected description, a certificate that does not match, a dropped message) is
// written here with the bracketed name of the operation first.
//
// Lines go to the file named by ZRQUOL_LOG_FILE (appended, one process may share it with
// another) or, when that variable is empty, to standard error.

#include <chrono>
#include <string>

namespace quol {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

class QuolLog {
public:
    // Lines above this level are dropped; the program sets 2 (information) at start-up.
    static void setLevel(int level);
    static bool enabled(LogLevel level);
    // Any thread; a line is written whole.
    static void write(LogLevel level, const std::string& text);
};

inline void logError(const std::string& text) { QuolLog::write(LogLevel::Error, text); }
inline void logWarning(const std::string& text) { QuolLog::write(LogLevel::Warning, text); }
inline void logInfo(const std::string& text) { QuolLog::write(LogLevel::Info, text); }
inline void logDebug(const std::string& text) { QuolLog::write(LogLevel::Debug, text); }

// A moment as microseconds of the monotonic clock, the clock other processes on the machine
// stamp their own events by: lines that time a frame's way can be set beside theirs.
inline std::string monotonicMicroseconds(std::chrono::steady_clock::time_point at) {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
}

}  // namespace quol
