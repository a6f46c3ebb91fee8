#pragma once
// Facts about the running process that the program logs and decides on.

#include <QString>
#include <cstdint>
#include <memory>

class IProcessInfo {
public:
    virtual ~IProcessInfo() = default;
    // Own process id. Any thread.
    virtual uint32_t processId() const = 0;
    // Login name of the process's user; empty when it cannot be resolved. Any thread.
    virtual QString processUserName() const = 0;
    // Full path of the running executable. Any thread.
    virtual QString executablePath() const = 0;
    // True only when this process was explicitly told it plays the system account (the
    // environment variable ZANDREX_AS_SYSTEM=1, set by the service manager and inherited by
    // children) and runs with the effective user root. Running as root alone is not enough: the
    // tests and CI run as root and must not take the system-account paths; the mark alone is not
    // enough either, since anyone can set a variable.
    virtual bool runsAsSystemAccount() const = 0;
    static std::unique_ptr<IProcessInfo> create();
};
