// The main program. Until the main window exists it runs the headless part of the start-up:
// program-wide variables, the program log, and the one exit path (AppExit), which drains the logs.

#include "foundation/app_exit.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/session_desktop_tests.h"
#include "foundation/system_information.h"
#include "foundation/txt_file_log.h"
#include "platform/data_roots.h"
#include "platform/platform_log.h"
#include "platform/process_info.h"
#include "platform/session_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void FillProcessVariables() {
    const auto process = IProcessInfo::create();
    const auto sessions = ISessionDirectory::create();
    GV_AppFileName = process->executablePath();
    GV_ExeFileName = QFileInfo(GV_AppFileName.get()).fileName();
    GV_PID = static_cast<int32_t>(process->processId());
    GV_SessionID = sessions->currentSessionId();
    GV_ProcessUserName = process->processUserName();
    GV_SessionUserName = sessions->sessionUserName(GV_SessionID);
    GV_IsRunningAsSystem = process->runsAsSystemAccount();
    GV_ComputerName = GetComputerNameFull();
    GV_ComputerInfo = GF_ReadComputerInfo();
    GV_ProgramVersion = OwnProgramVersion();
    GV_StartedAsService = IsServiceMode();
    GV_DebugMode = QCoreApplication::arguments().join(QLatin1Char(' ')).contains(QLatin1String("-DEBUGMODE"), Qt::CaseInsensitive);
}

void OpenProgramLogs() {
    GV_ProgramDataFolder = DataRoots::machineDataFolder() + QLatin1Char('/');
    GV_ProgramLogPath = GV_ProgramDataFolder.get() + QStringLiteral("Logs/");
    QDir().mkpath(GV_ProgramLogPath);
    auto* mainLog = new TTxtFileLog(GV_ProgramLogPath.get() + QStringLiteral("Zandrex_remote"), QStringLiteral(".log"), true);
    mainLog->_prefix = GV_StartedAsService ? QStringLiteral("AUTO") : QStringLiteral("PROGRAM");
    GV_MainLog = mainLog;
    GV_ErrorLog = new TTxtFileLog(GV_ProgramLogPath.get() + QStringLiteral("LastErrorInfo"), QStringLiteral(".log"), false);
    // What goes wrong below the program (a lost X server) is logged with the rest.
    PlatformLog::setSink(&GF_WriteLog);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    FillProcessVariables();
    OpenProgramLogs();
    GF_WriteLog(GV_StartedAsService ? QStringLiteral("[GF_InitializeGlobalVariables]: Started by service ")
                                    : QStringLiteral("[GF_InitializeGlobalVariables]: Started by user "),
                true);
    std::printf("Zandrex Remote %d.%d.%d.%d started (process %d, session %u); program log in %s\n", kVersionMajor,
                kVersionMinor, kVersionRelease, kVersionBuild, GV_PID.load(), GV_SessionID.load(),
                qPrintable(GV_ProgramLogPath.get()));
    AppExit(0);
}
