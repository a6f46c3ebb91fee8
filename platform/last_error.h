#pragma once
// Plays the role of the Windows thread's last error: each platform call of the program's system
// queries and rights actions leaves a Windows-numbered code for its thread (0 on success), which
// the program reads back and turns into the system's message text.

#include <QString>
#include <cstdint>

namespace LastError {

// Codes the program tests by number.
enum : uint32_t {
    NoError = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    NotSupported = 50,
    InvalidParameter = 87,
    InvalidFlags = 1004,
    Cancelled = 1223,
    NoSuchLogonSession = 1312,
    LogonFailure = 1326,
    NoneMapped = 1332,
    Timeout = 1460,
};

// An errno without a Windows counterpart keeps its number under the application bit, so no
// cause is lost: 0x20000000 | errno.
constexpr uint32_t ApplicationBit = 0x20000000;

uint32_t get();  // the calling thread's code
void set(uint32_t code);
// The Windows code standing for an errno value; 0 stays 0.
uint32_t fromErrno(int errnoValue);
// The system's English message for a code ("Access is denied."), the errno text for an
// application-bit code, "Unknown error <code>." otherwise; empty for 0.
QString message(uint32_t code);

}  // namespace LastError
