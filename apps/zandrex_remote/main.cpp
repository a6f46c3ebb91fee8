// The main program. Until the main window exists it runs the headless part of the start-up: the
// rebranding values, the command line, the program-wide variables with the logs, folders,
// databases and session user, the values an installation passes on its command line, the
// priority and the debugging aids; then the one exit path (AppExit), which drains the logs.

#include "foundation/app_exit.h"
#include "foundation/command_line_switches.h"
#include "foundation/db_user.h"
#include "foundation/debug_start_up.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/rebranding_values.h"
#include "foundation/start_up_globals.h"
#include "platform/process_info.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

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
        GF_WriteLog(logText + value, false);
        if (userDatabase)
            userDatabase->SetConfigValue(key, value, 0);
    };
    store(QStringLiteral("ComputerDescr"), GV_CmdDescription.get(), QStringLiteral("[ZandrexRemote]  Set Description by cmdl "));
    store(QStringLiteral("CompanyNameOrganization"), GV_CmdOrganization.get(),
          QStringLiteral("[ZandrexRemote]  Set Oragnization by cmdl "));
}

void ReadPrivateMode() {
    TDBUser* systemDatabase = GV_SystemDB.load();
    GV_PrivateMode = systemDatabase && systemDatabase->GetConfigValueN(QStringLiteral("PrivateMode")) == 1;
    if (GV_PrivateMode)
        GF_WriteLog(QStringLiteral("[ZandrexRemote]: GV_PrivateMode on"), false);
}

void LogVersion() {
    GF_WriteLog(QStringLiteral("[===================================]"), false);
    GF_WriteLog(QStringLiteral("[ZandrexRemote] - Version Complete - ") + GV_VersionFull.get() + QLatin1Char('.') +
                    GV_VersionBuild.get(),
                false);
    GF_WriteLog(QStringLiteral("[ZandrexRemote] - OS Version - ") + GV_ComputerInfo.get().OS_VersionFull, false);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    GF_LoadRebrandingIni();
    ReadCommandLine();
    GF_InitializeGlobalVariables();
    QCoreApplication::setApplicationName(GF_GetProgramName());
    StoreInstallationValues();
    ReadPrivateMode();
    GF_SetPriorityHight();
    GF_SetVarForDebug();
    LogVersion();
    std::printf("Zandrex Remote %d.%d.%d.%d started (process %d, session %u); program log in %s\n", kVersionMajor,
                kVersionMinor, kVersionRelease, kVersionBuild, GV_PID.load(), GV_SessionID.load(),
                qPrintable(GV_ProgramLogPath.get()));
    AppExit(0);
}
