#pragma once
// The machine's service manager as the program uses it for its own service: install, remove,
// start, stop, query. Plays the role of the Windows service control manager. Two backends, one
// chosen at run time: systemd where it runs the machine, else a supervisor of our own that keeps
// a record per service under the machine data folder.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

// The Windows numbers: callers compare and store them as they are.
enum class ServiceState : uint32_t {
    Unknown = 0,  // the service does not exist or its state cannot be read
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
};

// Windows-numbered errors of the service operations (LastError::message gives their texts).
namespace ServiceError {
enum : uint32_t {
    None = 0,
    AccessDenied = 5,             // installing, removing, starting and stopping need root
    InvalidParameter = 87,        // a text holding a line break or control character
    InvalidName = 123,            // a service name that cannot name a unit or a file
    RequestTimeout = 1053,        // the manager did not answer in time
    AlreadyRunning = 1056,
    InvalidAccount = 1057,        // no such account
    DoesNotExist = 1060,
    NotActive = 1062,             // stop of a service that does not run
    ServiceSpecificError = 1066,  // the manager refused with a reason of its own
    ProcessAborted = 1067,        // the service's program could not be started
    LogonFailed = 1069,           // the service's account no longer exists
    MarkedForDelete = 1072,
    AlreadyExists = 1073,
    RemoteUnavailable = 1722,     // another machine's manager: out of reach here
};
}

// A service counts as running once its process has lived this long on the program's clock; until
// then it is start pending, so that a program that exits at once never reads as started.
inline constexpr std::chrono::milliseconds kServiceStartSettle{500};

struct ServiceConfig {
    QString name;
    QString displayName;
    // A Windows-style command line (the installer writes the program in double quotes), kept as
    // configured; the program and its arguments are split from it by the Windows rules.
    QString binaryPath;
    // Login name the service runs as; empty: the system account (root carrying the system-account
    // mark ZANDREX_AS_SYSTEM=1).
    QString account;
};

struct ServiceStatus {
    ServiceState state = ServiceState::Unknown;
    uint32_t error = ServiceError::None;  // why the state is Unknown; 0 otherwise
};

class IServiceManager {
public:
    virtual ~IServiceManager() = default;
    // Creates the service, set to start with the machine where the backend can. 0 or the error
    // (5, 87, 123, 1057, 1072, 1073). Any thread; calls on one service are kept apart.
    virtual uint32_t install(const ServiceConfig& config) = 0;
    // Removes the service; a running service is removed once it stops (as Windows marks it for
    // deletion). 0 or the error (5, 123, 1060, 1072). Any thread.
    virtual uint32_t remove(const QString& name) = 0;
    // The current state. Needs no rights. Any thread.
    virtual ServiceStatus status(const QString& name) const = 0;
    // The configuration as installed (the binary path as configured). 0 or the error (123, 1060).
    // Any thread.
    virtual uint32_t configuration(const QString& name, ServiceConfig& config) const = 0;
    // Asks the service to start and returns without waiting for it to run. 0 or the error (5,
    // 1056, 1060, 1072, 2 when its program is missing, ...). Any thread.
    virtual uint32_t start(const QString& name) = 0;
    // Asks the service to stop (SIGTERM to its process) and returns without waiting. 0 or the
    // error (5, 1060, 1062). Any thread.
    virtual uint32_t stop(const QString& name) = 0;

    // systemd when it runs the machine (and no data root moves the installation elsewhere: a test
    // installation never touches the machine's units), else the local supervisor over
    // DataRoots::machineDataFolder().
    static std::unique_ptr<IServiceManager> create();
};

namespace ServiceManager {
// The manager the program's service operations use: the one create() chooses, made at the first
// use, unless a test replaced it. Any thread.
IServiceManager& current();
// Replaces it; nullptr goes back to the chosen one. The caller keeps ownership and restores it
// before destroying its own.
void setCurrent(IServiceManager* manager);
// A name usable by both backends: 1 to 128 letters, digits, '_', '-', '.' or '@', not beginning
// with '.' or '-'.
bool isValidName(const QString& name);
// A line break or other control character: no text of a service may hold one (each backend keeps
// its texts one per line).
bool hasControlCharacter(const QString& text);
// What every backend refuses before it touches anything: 5 without root, 123 for a bad name; 0.
uint32_t controlRefusal(const QString& name);
// The same for an install, and 87 for a text with a control character, 1057 for an unknown account.
uint32_t installRefusal(const ServiceConfig& config);
}  // namespace ServiceManager
