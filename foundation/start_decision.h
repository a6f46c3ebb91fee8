#pragma once
// Whether a started copy of the program becomes the running instance, or hands over and ends:
// an elevated restart through the system-rights companion, a wake-up of the instance already
// running in the session, a console-ordered update, a service installation, an automatic
// elevation. The decision is one function of the start-up flags and the single-instance lock's
// state; the routines it calls come in as replaceable hooks, so that every path can be tested
// without starting anything.

#include <QString>
#include <cstdint>
#include <functional>

// The start-up facts the decision reads (filled from the program-wide variables by
// StartDecisionFlags::fromGlobals).
struct StartDecisionFlags {
    bool InstallService = false;      // -INSTALLSERVICE
    bool ChangeUIAccess = false;      // -CUIA
    bool ToElevate = false;           // -TOELEVATE
    bool SysNAE = false;              // -SYSNAE
    bool AutoUpdate = false;          // -AUTOUPDATE
    bool Reboot = false;              // -REBOOT
    bool RunAutoUpdate = false;       // -RUNAUTOUPDATE
    bool StartedAsService = false;    // -SERVICE
    bool SessionUserFound = false;    // the user of the process's session is known
    bool IsRunningAsSystem = false;   // the process plays the system account
    bool IsElevatedAsSystem = false;  // elevated and the system account

    static StartDecisionFlags fromGlobals();
};

// The single-instance lock as the start found it. A lock that could not be taken at all counts
// like one that existed: another instance may hold it.
struct StartMutexState {
    bool Obtained = false;  // the handle exists
    bool Existed = false;   // it was already there (another instance holds or held it)

    bool anotherInstance() const { return !Obtained || Existed; }
};

// The routines of the decision. Each defaults to the program's own (StartDecisionRoutines::program);
// a test replaces them with fakes that record the calls.
struct StartDecisionRoutines {
    // GF_EelevateApplication: true when the elevated start was launched; else Error holds the
    // system code (1223: the user refused the prompt).
    std::function<bool(uint32_t& Error)> EelevateApplication;
    std::function<bool()> IsDebuggerRunning;
    // The hand-overs to the instance running in the session: true when it was found and woken;
    // Error set when the attempt failed.
    std::function<bool(bool& Error)> WakeUpandStartRemoteSessionAsSystem;
    std::function<bool(bool& Error)> WakeUpandStartRemoteSessionAsUser;
    // True when the console's update started and this process must end. May throw.
    std::function<bool()> AutoUpdateFromConsole;
    // True when the service was installed (or replaced) and started.
    std::function<bool()> IstallZandrexService;
    std::function<bool()> NeedToElevateApplication;
    std::function<void(const QString& Text, bool WriteHovewer)> WriteLog;

    static StartDecisionRoutines program();
};

// How the decision ended. Only RunningInstance goes on to the main window; every other outcome
// ends the process with exit code 0.
enum class StartOutcome : uint8_t {
    ElevatedRestartOrdered,     // -CUIA or -TOELEVATE: the companion starts the new copy
    RunningInstanceWoken,       // the instance already running took the start over
    HandOverFailed,             // the hand-over to the running instance failed: nothing runs
    ConsoleUpdateStarted,       // -RUNAUTOUPDATE: the updater runs
    ServiceInstalled,           // -INSTALLSERVICE: the service runs and starts the program
    AutomaticElevationStarted,  // the elevated copy runs
    ElevationRefused,           // the user refused the elevation prompt (1223): nothing runs
    RunningInstance,            // this process becomes the running instance
};

struct StartDecision {
    StartOutcome Outcome = StartOutcome::RunningInstance;
    // The system code of the last failed elevation attempt (0 when none failed).
    uint32_t ElevationError = 0;

    bool run() const { return Outcome == StartOutcome::RunningInstance; }
};

// Decides, writing the decision's log lines through Routines.WriteLog. Never throws: an
// exception of the console update counts as "no update"; the other routines catch their own.
// Main thread, once per process, after the globals and the pipe server.
StartDecision GF_DecideStart(const StartDecisionFlags& Flags, const StartMutexState& Mutex,
                             const StartDecisionRoutines& Routines = StartDecisionRoutines::program());

// Whether the program should restart itself elevated: the authorisation prompt is on, the user
// is an administrator, and nothing asks to stay as it is (-NOAUTOELEV, -SYSNAE, a DEBUGDLL
// value, a start from a network folder, an attached debugger).
bool GF_NeedToElevateApplication();

// The name of an outcome as logs and test reports show it.
QString StartOutcomeName(StartOutcome Outcome);
