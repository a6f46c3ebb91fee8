#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace {

thread_local uint32_t threadCode = 0;

struct ErrnoCode {
    int errnoValue;
    uint32_t code;
};

constexpr ErrnoCode errnoCodes[] = {
    {ENOENT, 2},   {ENOTDIR, 3},       {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},   {EPERM, 5},
    {EBADF, 6},    {ENOMEM, 8},        {EROFS, 19},   {ENODEV, 21},  {ENXIO, 21},   {EXDEV, 17},
    {EBUSY, 32},   {EAGAIN, 33},       {ENOSYS, 50},  {EOPNOTSUPP, 50}, {EEXIST, 80}, {EINVAL, 87},
    {EPIPE, 109},  {ENOSPC, 112},      {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EIO, 1117},
    {ECANCELED, 1223}, {ETIMEDOUT, 1460},
};

struct CodeText {
    uint32_t code;
    const char* text;
};

constexpr CodeText codeTexts[] = {
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {17, "The system cannot move the file to a different disk drive."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {145, "The directory is not empty."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {206, "The filename or extension is too long."},
    {740, "The requested operation requires elevation."},
    {1004, "Invalid flags."},
    {1053, "The service did not respond to the start or control request in a timely fashion."},
    {1056, "An instance of the service is already running."},
    {1057, "The account name is invalid or does not exist, or the password is invalid for the account name specified."},
    {1060, "The specified service does not exist as an installed service."},
    {1062, "The service has not been started."},
    {1066, "The service has returned a service-specific error code."},
    {1067, "The process terminated unexpectedly."},
    {1069, "The service did not start due to a logon failure."},
    {1072, "The specified service has been marked for deletion."},
    {1073, "The specified service already exists."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1223, "The operation was canceled by the user."},
    {1312, "A specified logon session does not exist. It may already have been terminated."},
    {1326, "The user name or password is incorrect."},
    {1332, "No mapping between account names and security IDs was done."},
    {1460, "This operation returned because the timeout period expired."},
    {1722, "The RPC server is unavailable."},
};

}  // namespace

namespace LastError {

uint32_t get() { return threadCode; }

void set(uint32_t code) { threadCode = code; }

uint32_t fromErrno(int errnoValue) {
    if (errnoValue == 0)
        return NoError;
    for (const ErrnoCode& entry : errnoCodes)
        if (entry.errnoValue == errnoValue)
            return entry.code;
    return ApplicationBit | static_cast<uint32_t>(errnoValue);
}

QString message(uint32_t code) {
    if (code == NoError)
        return {};
    for (const CodeText& entry : codeTexts)
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    if (code & ApplicationBit) {
        char buffer[256];
        return QString::fromLocal8Bit(strerror_r(static_cast<int>(code & ~ApplicationBit), buffer, sizeof buffer));
    }
    return QStringLiteral("Unknown error %1.").arg(code);
}

}  // namespace LastError
