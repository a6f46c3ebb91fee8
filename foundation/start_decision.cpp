#include "foundation/start_decision.h"

#include "foundation/companion_hooks.h"
#include "foundation/debug_start_up.h"
#include "foundation/elevation.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/service_installation.h"

namespace {

// The user dismissed the authorisation prompt.
constexpr uint32_t kElevationCancelled = 1223;

const QString kPrefix = QStringLiteral("[ZandrexRemote]: ");

class DecisionRun {
public:
    DecisionRun(const StartDecisionFlags& flags, const StartMutexState& mutex, const StartDecisionRoutines& routines)
        : FFlags(flags), FMutex(mutex), FRoutines(routines) {}

    StartDecision decide() {
        bool close = false;
        StartOutcome closing = StartOutcome::RunningInstance;
        if (!FFlags.InstallService)
            close = handOverBeforeChecks(closing);
        if (FFlags.RunAutoUpdate) {
            // The console's update replaces whatever was decided above.
            log(QStringLiteral(":chek if update from console "), false, QStringLiteral("[ZandrexRemote]"));
            close = autoUpdateFromConsole();
            closing = StartOutcome::ConsoleUpdateStarted;
        }
        if (close) {
            log(QStringLiteral("Close Application "), false);
            return {closing, FElevationError};
        }
        log(QStringLiteral("going to other checks "), false);
        return {otherChecks(), FElevationError};
    }

private:
    void log(const QString& text, bool forced, const QString& prefix = kPrefix) const {
        if (FRoutines.WriteLog)
            FRoutines.WriteLog(prefix + text, forced);
    }

    bool elevate() {
        uint32_t error = 0;
        const bool launched = FRoutines.EelevateApplication(error);
        FElevationError = launched ? 0 : error;
        return launched;
    }

    // Step 1: the direct elevations and the hand-over to the instance running in the session.
    bool handOverBeforeChecks(StartOutcome& closing) {
        if (FFlags.ChangeUIAccess) {
            log(QStringLiteral("DIRECT elevate application to change UI Access"), false);
            elevate();
            closing = StartOutcome::ElevatedRestartOrdered;
            return true;
        }
        if (!FFlags.SessionUserFound)
            return false;
        if (FFlags.ToElevate) {
            log(QStringLiteral("DIRECT elevate application "), true);
            elevate();
            closing = StartOutcome::ElevatedRestartOrdered;
            return true;
        }
        if (FFlags.SysNAE || FFlags.AutoUpdate || FFlags.Reboot || FFlags.RunAutoUpdate || !FMutex.anotherInstance())
            return false;
        const bool asSystem = FFlags.IsRunningAsSystem || FRoutines.IsDebuggerRunning();
        return wakeUp(asSystem, closing);
    }

    // True when this process is to end: the running instance was woken, or the hand-over failed.
    bool wakeUp(bool asSystem, StartOutcome& closing) {
        const QString name = asSystem ? QStringLiteral("GF_WakeUpandStartRemoteSessionAsSystem ")
                                      : QStringLiteral("GF_WakeUpandStartRemoteSessionAsUser ");
        log(name, false);
        bool error = false;
        const bool woken = asSystem ? FRoutines.WakeUpandStartRemoteSessionAsSystem(error)
                                    : FRoutines.WakeUpandStartRemoteSessionAsUser(error);
        if (error) {
            log(name + QStringLiteral("in error close application "), true);
            closing = StartOutcome::HandOverFailed;
            return true;
        }
        closing = StartOutcome::RunningInstanceWoken;
        return woken;
    }

    bool autoUpdateFromConsole() const {
        try {
            return FRoutines.AutoUpdateFromConsole();
        } catch (...) {
            log(QStringLiteral("GF_AutoUpdateFromConsole EX ") + CurrentExceptionText(), true);
        }
        return false;
    }

    // Step 4: what a process that did not hand over does.
    StartOutcome otherChecks() {
        if (FFlags.InstallService) {
            log(QStringLiteral("GF_IstallZandrexService "), false);
            return FRoutines.IstallZandrexService() ? StartOutcome::ServiceInstalled : StartOutcome::RunningInstance;
        }
        if (FFlags.StartedAsService)
            return StartOutcome::RunningInstance;
        log(QStringLiteral("not started by service "), false);
        if (FFlags.IsElevatedAsSystem) {
            log(QStringLiteral("GV_IsElevatedAsSystem "), false);
            return StartOutcome::RunningInstance;
        }
        if (!FRoutines.NeedToElevateApplication())
            return StartOutcome::RunningInstance;
        log(QStringLiteral("try to elevate application "), false);
        if (elevate())
            return StartOutcome::AutomaticElevationStarted;
        if (FElevationError == kElevationCancelled) {
            log(QStringLiteral("operation aborted by user "), false);
            return StartOutcome::ElevationRefused;
        }
        log(QStringLiteral("ElevateApplication failed "), false);
        StartOutcome closing = StartOutcome::RunningInstance;
        return wakeUp(false, closing) ? closing : StartOutcome::RunningInstance;
    }

    const StartDecisionFlags& FFlags;
    const StartMutexState& FMutex;
    const StartDecisionRoutines& FRoutines;
    uint32_t FElevationError = 0;
};

}  // namespace

StartDecisionFlags StartDecisionFlags::fromGlobals() {
    StartDecisionFlags flags;
    flags.InstallService = GV_InstallService;
    flags.ChangeUIAccess = GV_ChangeUIAccess;
    flags.ToElevate = GV_ToElevate;
    flags.SysNAE = GV_SysNAE;
    flags.AutoUpdate = GV_AutoUpdate;
    flags.Reboot = GV_Reboot;
    flags.RunAutoUpdate = GV_RunAutoUpdate;
    flags.StartedAsService = GV_StartedAsService;
    flags.SessionUserFound = GV_SessionUserFound;
    flags.IsRunningAsSystem = GV_IsRunningAsSystem;
    flags.IsElevatedAsSystem = GV_IsElevatedAsSystem;
    return flags;
}

StartDecisionRoutines StartDecisionRoutines::program() {
    StartDecisionRoutines routines;
    routines.EelevateApplication = [](uint32_t& error) { return GF_EelevateApplication(error); };
    routines.IsDebuggerRunning = &GF_IsDebuggerRunning;
    routines.WakeUpandStartRemoteSessionAsSystem = &GF_WakeUpandStartRemoteSessionAsSystem;
    routines.WakeUpandStartRemoteSessionAsUser = &GF_WakeUpandStartRemoteSessionAsUser;
    routines.AutoUpdateFromConsole = &GF_AutoUpdateFromConsole;
    routines.IstallZandrexService = &GF_IstallZandrexService;
    routines.NeedToElevateApplication = &GF_NeedToElevateApplication;
    routines.WriteLog = &GF_WriteLog;
    return routines;
}

StartDecision GF_DecideStart(const StartDecisionFlags& Flags, const StartMutexState& Mutex,
                             const StartDecisionRoutines& Routines) {
    return DecisionRun(Flags, Mutex, Routines).decide();
}

bool GF_NeedToElevateApplication() {
    return GV_UACEnabled && !GV_NoAutoElev && !GV_NetNAE && !GV_SysNAE && GV_IsUserAdmin &&
           GV_DebugDLLPath.get().isEmpty() && !GV_DebuggerPresent;
}

QString StartOutcomeName(StartOutcome Outcome) {
    switch (Outcome) {
    case StartOutcome::ElevatedRestartOrdered:
        return QStringLiteral("elevated restart ordered");
    case StartOutcome::RunningInstanceWoken:
        return QStringLiteral("running instance woken");
    case StartOutcome::HandOverFailed:
        return QStringLiteral("hand-over failed");
    case StartOutcome::ConsoleUpdateStarted:
        return QStringLiteral("console update started");
    case StartOutcome::ServiceInstalled:
        return QStringLiteral("service installed and started");
    case StartOutcome::AutomaticElevationStarted:
        return QStringLiteral("automatic elevation started");
    case StartOutcome::ElevationRefused:
        return QStringLiteral("elevation refused by the user");
    case StartOutcome::RunningInstance:
        return QStringLiteral("running instance");
    }
    return QString();
}
