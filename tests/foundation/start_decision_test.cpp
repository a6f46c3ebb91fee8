// The start decision over every outcome of the start-up: each row gives the flags, the lock's
// state and the routines' answers, and expects the outcome, the routines called in order and
// the log lines written ("!" marks a forced line).

#include "foundation/global_vars.h"
#include "foundation/start_decision.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

namespace {

struct Answers {
    bool elevationLaunched = true;
    uint32_t elevationError = 0;
    bool woken = false;
    bool wakeUpError = false;
    bool debugger = false;
    bool update = false;
    bool updateThrows = false;
    bool serviceInstalled = false;
    bool needToElevate = false;
};

struct Recorder {
    QStringList calls;
    QStringList lines;

    StartDecisionRoutines routines(const Answers& a) {
        StartDecisionRoutines r;
        r.EelevateApplication = [this, a](uint32_t& error) {
            calls << QStringLiteral("Eelevate");
            error = a.elevationLaunched ? 0 : a.elevationError;
            return a.elevationLaunched;
        };
        r.IsDebuggerRunning = [this, a] {
            calls << QStringLiteral("Debugger");
            return a.debugger;
        };
        const auto wakeUp = [this, a](const QString& name) {
            return [this, a, name](bool& error) {
                calls << name;
                error = a.wakeUpError;
                return a.woken;
            };
        };
        r.WakeUpandStartRemoteSessionAsSystem = wakeUp(QStringLiteral("WakeSystem"));
        r.WakeUpandStartRemoteSessionAsUser = wakeUp(QStringLiteral("WakeUser"));
        r.AutoUpdateFromConsole = [this, a] {
            calls << QStringLiteral("Update");
            if (a.updateThrows)
                throw std::runtime_error("update broke");
            return a.update;
        };
        r.IstallZandrexService = [this, a] {
            calls << QStringLiteral("Install");
            return a.serviceInstalled;
        };
        r.NeedToElevateApplication = [this, a] {
            calls << QStringLiteral("NeedToElevate");
            return a.needToElevate;
        };
        r.WriteLog = [this](const QString& text, bool forced) {
            QString line = text;
            line.remove(QStringLiteral("[ZandrexRemote]: "));
            lines << (forced ? QStringLiteral("!") : QString()) + line;
        };
        return r;
    }
};

struct Row {
    const char* name;
    StartDecisionFlags flags;
    StartMutexState mutex;
    Answers answers;
    StartOutcome outcome;
    uint32_t elevationError;
    QStringList calls;
    QStringList lines;
};

constexpr StartMutexState kHeld{true, true};   // another instance holds the lock
constexpr StartMutexState kOwn{true, false};   // this process took it first
constexpr StartMutexState kNone{false, false};  // no lock at all

StartDecisionFlags User() {
    StartDecisionFlags flags;
    flags.SessionUserFound = true;
    return flags;
}
StartDecisionFlags With(StartDecisionFlags flags, bool StartDecisionFlags::*member) {
    flags.*member = true;
    return flags;
}
StartDecisionFlags With(StartDecisionFlags flags, bool StartDecisionFlags::*a, bool StartDecisionFlags::*b) {
    return With(With(flags, a), b);
}
Answers Woken() {
    Answers a;
    a.woken = true;
    return a;
}
Answers WakeUpFails() {
    Answers a;
    a.wakeUpError = true;
    return a;
}
Answers Elevation(bool launched, uint32_t error, bool woken = false) {
    Answers a;
    a.needToElevate = true;
    a.elevationLaunched = launched;
    a.elevationError = error;
    a.woken = woken;
    return a;
}

const QString kOther = QStringLiteral("going to other checks ");
const QString kNotService = QStringLiteral("not started by service ");
const QString kClose = QStringLiteral("Close Application ");

std::vector<Row> Rows() {
    using F = StartDecisionFlags;
    Answers installed;
    installed.serviceInstalled = true;
    Answers updateStarts;
    updateStarts.update = true;
    Answers updateThrows;
    updateThrows.updateThrows = true;
    Answers debugger = Woken();
    debugger.debugger = true;
    F system = User();
    system.IsRunningAsSystem = true;
    return {
        {"held lock hands over to the running instance", User(), kHeld, Woken(), StartOutcome::RunningInstanceWoken, 0,
         {"Debugger", "WakeUser"}, {"GF_WakeUpandStartRemoteSessionAsUser ", kClose}},
        {"no lock at all counts as held", User(), kNone, Woken(), StartOutcome::RunningInstanceWoken, 0,
         {"Debugger", "WakeUser"}, {"GF_WakeUpandStartRemoteSessionAsUser ", kClose}},
        {"as system the hand-over is the system's", system, kHeld, Woken(), StartOutcome::RunningInstanceWoken, 0,
         {"WakeSystem"}, {"GF_WakeUpandStartRemoteSessionAsSystem ", kClose}},
        {"under a debugger the hand-over is the system's", User(), kHeld, debugger, StartOutcome::RunningInstanceWoken, 0,
         {"Debugger", "WakeSystem"}, {"GF_WakeUpandStartRemoteSessionAsSystem ", kClose}},
        {"nobody to wake: this process runs", User(), kHeld, Answers{}, StartOutcome::RunningInstance, 0,
         {"Debugger", "WakeUser", "NeedToElevate"}, {"GF_WakeUpandStartRemoteSessionAsUser ", kOther, kNotService}},
        {"a failed hand-over ends the process", User(), kHeld, WakeUpFails(), StartOutcome::HandOverFailed, 0,
         {"Debugger", "WakeUser"},
         {"GF_WakeUpandStartRemoteSessionAsUser ", "!GF_WakeUpandStartRemoteSessionAsUser in error close application ", kClose}},
        {"own lock: no hand-over", User(), kOwn, Woken(), StartOutcome::RunningInstance, 0, {"NeedToElevate"},
         {kOther, kNotService}},
        {"no session user: no hand-over", F{}, kHeld, Woken(), StartOutcome::RunningInstance, 0, {"NeedToElevate"},
         {kOther, kNotService}},
        {"-REBOOT never hands over", With(User(), &F::Reboot), kHeld, Woken(), StartOutcome::RunningInstance, 0,
         {"NeedToElevate"}, {kOther, kNotService}},
        {"-AUTOUPDATE never hands over", With(User(), &F::AutoUpdate), kHeld, Woken(), StartOutcome::RunningInstance, 0,
         {"NeedToElevate"}, {kOther, kNotService}},
        {"-SYSNAE never hands over", With(User(), &F::SysNAE), kHeld, Woken(), StartOutcome::RunningInstance, 0,
         {"NeedToElevate"}, {kOther, kNotService}},
        {"-RUNAUTOUPDATE never hands over; the update may end it", With(User(), &F::RunAutoUpdate), kHeld, updateStarts,
         StartOutcome::ConsoleUpdateStarted, 0, {"Update"}, {"[ZandrexRemote]:chek if update from console ", kClose}},
        {"-RUNAUTOUPDATE without an update runs", With(User(), &F::RunAutoUpdate), kHeld, Woken(), StartOutcome::RunningInstance,
         0, {"Update", "NeedToElevate"}, {"[ZandrexRemote]:chek if update from console ", kOther, kNotService}},
        {"an update that throws counts as none", With(User(), &F::RunAutoUpdate), kOwn, updateThrows,
         StartOutcome::RunningInstance, 0, {"Update", "NeedToElevate"},
         {"[ZandrexRemote]:chek if update from console ", "!GF_AutoUpdateFromConsole EX update broke", kOther, kNotService}},
        {"-INSTALLSERVICE never hands over, installs and ends", With(User(), &F::InstallService), kHeld, installed,
         StartOutcome::ServiceInstalled, 0, {"Install"}, {kOther, "GF_IstallZandrexService "}},
        {"-INSTALLSERVICE refused runs normally", With(User(), &F::InstallService, &F::ToElevate), kHeld, Answers{},
         StartOutcome::RunningInstance, 0, {"Install"}, {kOther, "GF_IstallZandrexService "}},
        {"-CUIA orders the elevated restart", With(F{}, &F::ChangeUIAccess), kOwn, Answers{},
         StartOutcome::ElevatedRestartOrdered, 0, {"Eelevate"}, {"DIRECT elevate application to change UI Access", kClose}},
        {"-CUIA closes even when the elevation failed", With(F{}, &F::ChangeUIAccess), kOwn, Elevation(false, 5),
         StartOutcome::ElevatedRestartOrdered, 5, {"Eelevate"}, {"DIRECT elevate application to change UI Access", kClose}},
        {"-CUIA with -RUNAUTOUPDATE: the update ends it", With(User(), &F::ChangeUIAccess, &F::RunAutoUpdate), kHeld,
         updateStarts, StartOutcome::ConsoleUpdateStarted, 0, {"Eelevate", "Update"},
         {"DIRECT elevate application to change UI Access", "[ZandrexRemote]:chek if update from console ", kClose}},
        {"-CUIA with -RUNAUTOUPDATE: no update goes on", With(User(), &F::ChangeUIAccess, &F::RunAutoUpdate), kHeld,
         Answers{}, StartOutcome::RunningInstance, 0, {"Eelevate", "Update", "NeedToElevate"},
         {"DIRECT elevate application to change UI Access", "[ZandrexRemote]:chek if update from console ", kOther,
          kNotService}},
        {"-TOELEVATE with a session user", With(User(), &F::ToElevate), kHeld, Answers{}, StartOutcome::ElevatedRestartOrdered,
         0, {"Eelevate"}, {"!DIRECT elevate application ", kClose}},
        {"-TOELEVATE without a session user runs", With(F{}, &F::ToElevate), kOwn, Answers{}, StartOutcome::RunningInstance, 0,
         {"NeedToElevate"}, {kOther, kNotService}},
        {"-SERVICE runs without elevation", With(User(), &F::StartedAsService), kOwn, Elevation(true, 0),
         StartOutcome::RunningInstance, 0, {}, {kOther}},
        {"elevated as system runs", With(User(), &F::IsElevatedAsSystem), kOwn, Elevation(true, 0),
         StartOutcome::RunningInstance, 0, {}, {kOther, kNotService, "GV_IsElevatedAsSystem "}},
        {"automatic elevation started", User(), kOwn, Elevation(true, 0), StartOutcome::AutomaticElevationStarted, 0,
         {"NeedToElevate", "Eelevate"}, {kOther, kNotService, "try to elevate application "}},
        {"a refused prompt ends without a retry", User(), kOwn, Elevation(false, 1223), StartOutcome::ElevationRefused, 1223,
         {"NeedToElevate", "Eelevate"}, {kOther, kNotService, "try to elevate application ", "operation aborted by user "}},
        {"another elevation failure hands over", User(), kOwn, Elevation(false, 2, true), StartOutcome::RunningInstanceWoken, 2,
         {"NeedToElevate", "Eelevate", "WakeUser"},
         {kOther, kNotService, "try to elevate application ", "ElevateApplication failed ",
          "GF_WakeUpandStartRemoteSessionAsUser "}},
        {"another elevation failure with nobody to wake starts", User(), kOwn, Elevation(false, 2),
         StartOutcome::RunningInstance, 2, {"NeedToElevate", "Eelevate", "WakeUser"},
         {kOther, kNotService, "try to elevate application ", "ElevateApplication failed ",
          "GF_WakeUpandStartRemoteSessionAsUser "}},
    };
}

class StartDecisionTable : public ::testing::TestWithParam<Row> {};

TEST_P(StartDecisionTable, DecidesAndLogs) {
    const Row& row = GetParam();
    Recorder recorder;
    const StartDecision decision = GF_DecideStart(row.flags, row.mutex, recorder.routines(row.answers));
    EXPECT_EQ(StartOutcomeName(decision.Outcome), StartOutcomeName(row.outcome));
    EXPECT_EQ(decision.run(), row.outcome == StartOutcome::RunningInstance);
    EXPECT_EQ(decision.ElevationError, row.elevationError);
    EXPECT_EQ(recorder.calls, row.calls);
    EXPECT_EQ(recorder.lines, row.lines);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StartDecisionTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// Each suppressing fact alone keeps an administrator with the prompt on from elevating.
TEST(NeedToElevateApplication, EverySuppressingFactAlone) {
    const auto reset = [] {
        GV_UACEnabled = true;
        GV_IsUserAdmin = true;
        GV_NoAutoElev = false;
        GV_NetNAE = false;
        GV_SysNAE = false;
        GV_DebugDLLPath = QString();
        GV_DebuggerPresent = false;
    };
    reset();
    EXPECT_TRUE(GF_NeedToElevateApplication());
    const std::vector<std::pair<const char*, std::function<void()>>> facts{
        {"prompt off", [] { GV_UACEnabled = false; }},
        {"no administrator", [] { GV_IsUserAdmin = false; }},
        {"-NOAUTOELEV", [] { GV_NoAutoElev = true; }},
        {"network path", [] { GV_NetNAE = true; }},
        {"-SYSNAE", [] { GV_SysNAE = true; }},
        {"DEBUGDLL", [] { GV_DebugDLLPath = QStringLiteral("/tmp/debug"); }},
        {"debugger", [] { GV_DebuggerPresent = true; }},
    };
    for (const auto& [name, apply] : facts) {
        reset();
        apply();
        EXPECT_FALSE(GF_NeedToElevateApplication()) << name;
    }
    reset();
    GV_UACEnabled = false;
    GV_IsUserAdmin = false;
}

}  // namespace
