#include "ui/main_block.h"

#include "companions/companion_part.h"
#include "companions/console/url_protocol_registration.h"
#include "companions/pipe_server.h"
#include "foundation/app_exception_handler.h"
#include "foundation/app_exit.h"
#include "foundation/command_line_switches.h"
#include "foundation/companion_hooks.h"
#include "foundation/db_user.h"
#include "foundation/debug_start_up.h"
#include "foundation/elevation.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/native_library_extraction.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/start_up_globals.h"
#include "platform/process_info.h"
#include "server/server_part.h"
#include "ui/exception_reporting_application.h"
#include "ui/primary_form.h"
#include "ui/single_instance_lock.h"
#include "ui/termination_signals.h"

#include <memory>

namespace {

void Log(const QString& text, bool forced = false) { GF_WriteLog(QStringLiteral("[ZandrexRemote]") + text, forced); }

void ReadCommandLine() {
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    GF_SetCommandLine(IProcessInfo::create()->executablePath(), arguments);
    GF_ReadCommandLineSwitches();
}

// An installation names the computer and its organisation on the command line; they are kept
// even when the installation is refused later.
void StoreInstallationValues() {
    if (!GV_InstallService)
        return;
    TDBUser* userDatabase = GV_UserDB.load();
    const auto store = [userDatabase](const QString& key, const QString& value, const QString& logText) {
        if (value.isEmpty())
            return;
        Log(logText + value);
        if (userDatabase)
            userDatabase->SetConfigValue(key, value, 0);
    };
    store(QStringLiteral("ComputerDescr"), GV_CmdDescription.get(), QStringLiteral("  Set Description by cmdl "));
    store(QStringLiteral("CompanyNameOrganization"), GV_CmdOrganization.get(), QStringLiteral("  Set Oragnization by cmdl "));
}

void ReadPrivateMode() {
    TDBUser* systemDatabase = GV_SystemDB.load();
    GV_PrivateMode = systemDatabase && systemDatabase->GetConfigValueN(QStringLiteral("PrivateMode")) == 1;
    if (GV_PrivateMode)
        Log(QStringLiteral(": GV_PrivateMode on"));
}

StartDecision Decide(const SingleInstanceLock& lock, const MainBlockSeams& seams) {
    StartDecisionFlags flags = StartDecisionFlags::fromGlobals();
    StartDecisionRoutines routines = StartDecisionRoutines::program();
    if (seams.adjustDecision)
        seams.adjustDecision(flags, routines);
    return GF_DecideStart(flags, lock.state(), routines);
}

// What a process that goes on prepares before its window exists.
void PrepareRunningInstance() {
    GF_CheckCMDFromConsole();
    if (GV_bIsRebranded)
        GF_SetRebrandingData(QCoreApplication::arguments());
    Log(QStringLiteral(": GF_RemoveRemoteSystemExs"));
    GF_RemoveRemoteSystemExs();
    if (!GV_bIsRebranded)
        GF_DeleteRebrNameIni();
    // The window's real-time client loads the library while it is created.
    Log(QStringLiteral(": GF_ExtractDLLs"));
    GF_ExtractDLLs();
    Log(QStringLiteral(": GF_SetPriorityHight"));
    GF_SetPriorityHight();
    GF_SetVarForDebug();
    GF_WriteLog(QStringLiteral("[===================================]"), false);
    Log(QStringLiteral(" - Version Complete - ") + GV_VersionFull.get() + QLatin1Char('.') + GV_VersionBuild.get());
    Log(QStringLiteral(" - OS Version - ") + GV_ComputerInfo.get().OS_VersionFull);
}

void PlaceWindow(TPrimaryForm& window) {
    if (TPipeServer* pipeServer = GV_PipeServer()) {
        Log(QStringLiteral(" Pipe assigned"));
        pipeServer->setPrimaryForm(window.interfaceHandle());
    }
    Log(QStringLiteral(" Set dimension"));
    GV_MainFormWidth = window.width();
    // A rebranded build that shows its information panel starts narrow.
    if (GV_bIsRebranded && GV_ReceiveOnly)
        window.resize(window.width() / 2, window.height());
    if (GV_StartedAsService) {
        window.hide();
        Log(QStringLiteral(" hide "));
    } else {
        window.show();
    }
}

// The window, placed and shown (or hidden); a failure while it is made goes to the application's
// exception handler, as one in the message loop would, and gives no window.
std::unique_ptr<TPrimaryForm> CreateWindow(const MainBlockSeams& seams) {
    try {
        auto window = std::make_unique<TPrimaryForm>();
        window->FormCreate(seams.create);
        PlaceWindow(*window);
        if (seams.windowReady)
            seams.windowReady(*window);
        return window;
    } catch (...) {
        AppExceptionHandler(nullptr, CurrentExceptionText());
    }
    return nullptr;
}

[[noreturn]] void End(SingleInstanceLock& lock) {
    lock.release();
    AppExit(0);
}

}  // namespace

void GF_RunMainBlock(int& argc, char** argv, const MainBlockSeams& Seams) {
    SingleInstanceLock lock;
    ExceptionReportingApplication application(argc, argv);
    static CompanionPart companions;
    companions.install();
    static ServerPart server;
    server.install();
    GF_LoadRebrandingIni();
    ReadCommandLine();
    GF_InitializeGlobalVariables();
    QApplication::setApplicationName(GF_GetProgramName());
    QApplication::setApplicationDisplayName(GF_GetProgramName());
    GF_StartAndConfigureIpWorksPipeServer();
    StoreInstallationValues();
    ReadPrivateMode();

    const StartDecision decision = Decide(lock, Seams);
    if (!decision.run())
        End(lock);

    PrepareRunningInstance();
    GF_QuitLoopOnTerminationSignals();
    // A service-started instance keeps running with no visible window.
    QApplication::setQuitOnLastWindowClosed(!GV_StartedAsService);
    std::unique_ptr<TPrimaryForm> window = CreateWindow(Seams);
    if (!window)
        End(lock);
    // Once per start of the program's window (not of every window a test makes): the handler of
    // console links, in the system's folders or below the data root.
    TTHSetRegistryKeyForHookExecution registration(
        UrlProtocolRegistration::forProgram(QCoreApplication::applicationFilePath()));
    Log(QStringLiteral(": GF_StartAllPipes"));
    GF_StartAllPipes();
    Log(QStringLiteral(": Run"));
    QApplication::exec();
    window->JoinEndedHelpers();
    End(lock);
}
