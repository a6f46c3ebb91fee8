#pragma once
// Opening a "zandrexremote://" link starts this program with the link as its argument: the
// desktop's scheme-handler registration stands in for the Windows URL-protocol keys. A desktop
// entry "zandrexremote.desktop" in the system's applications folder, and the scheme's default in
// the system's "mimeapps.list", written again at every start, only when the process's user is an
// administrator (else nothing is written and nothing logged). A failure is logged and left until
// a later start.

#include "platform/sequenced_executor.h"

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

inline constexpr char kUrlProtocolScheme[] = "zandrexremote";
inline constexpr char kUrlProtocolDesktopEntry[] = "zandrexremote.desktop";

struct UrlProtocolRegistration {
    QString programPath;                                         // the running program's full path
    QString applicationsFolder = QStringLiteral("/usr/share/applications");
    QString mimeAppsFolder = QStringLiteral("/etc/xdg");         // where "mimeapps.list" is
    std::function<bool()> isAdministrator{};                     // empty: WF_IsUserAdmin

    // The system's folders, or below <data root>/xdg/ ("data/applications", "config") when a data
    // root moves the installation.
    static UrlProtocolRegistration forProgram(const QString& ProgramPath);
};

// SetRegistryKeyForHookExecution: writes both files (each through a temporary file renamed into
// place, mode 0644); other lines of "mimeapps.list" stay as they were. Any thread.
void SetRegistryKeyForHookExecution(const UrlProtocolRegistration& Registration);

// The desktop entry's text for a program path.
QString UrlProtocolDesktopEntry(const QString& ProgramPath);

// The once-per-start thread of the main window: 50 ms after it is made (a timer on the program's
// clock) it registers once and ends.
class TTHSetRegistryKeyForHookExecution {
public:
    explicit TTHSetRegistryKeyForHookExecution(UrlProtocolRegistration Registration);
    ~TTHSetRegistryKeyForHookExecution();  // waits for the registration to end
    TTHSetRegistryKeyForHookExecution(const TTHSetRegistryKeyForHookExecution&) = delete;
    TTHSetRegistryKeyForHookExecution& operator=(const TTHSetRegistryKeyForHookExecution&) = delete;
    // A registration not begun yet is skipped. Any thread.
    void Stop() { FStop->store(true); }

private:
    const std::shared_ptr<std::atomic<bool>> FStop = std::make_shared<std::atomic<bool>>(false);
    std::future<void> FEnded;  // ready once the registration ran, was skipped or was dropped
    SequencedExecutor FWork{QStringLiteral("TTHSetRegistryKeyForHookExecution")};
};
