#include "companions/companion_part.h"

#include "companions/companion_message_hooks.h"
#include "companions/console/console_hand_over.h"
#include "companions/inbox_requests.h"
#include "companions/pipe_bridge_messages.h"
#include "companions/pipe_server.h"
#include "companions/pipe_server_functions.h"
#include "companions/update/auto_update_utility.h"
#include "foundation/global_vars.h"
#include "foundation/ini_helpers.h"
#include "foundation/program_log.h"

#include <QCoreApplication>

CompanionPart::~CompanionPart() {
    if (FInstalled)
        CompanionHooks::install(nullptr);
}

void CompanionPart::install() {
    CompanionHooks::install(this);
    FInstalled = true;
}

void CompanionPart::StartAndConfigurePipeServer() {
    GF_StartAndConfigurePipeServer();
    if (TPipeServer* server = GV_PipeServer()) {
        InstallCompanionMessageHooks(*server);
        InstallInboxRequestHooks(*server);
    }
}

void CompanionPart::ClosePipe() { ClosePipeBridge(GV_PipeServer()); }

bool CompanionPart::ShowHideWallpaper(bool Hide) { return PipeBridgeShowHideWallpaper(Hide); }

bool CompanionPart::OpenURL(const QString& URL) { return PipeBridgeOpenURL(URL); }

bool CompanionPart::WakeUpandStartRemoteSessionAsSystem(bool& Error) { return ::WakeUpandStartRemoteSessionAsSystem(Error); }

bool CompanionPart::WakeUpandStartRemoteSessionAsUser(bool& Error) { return ::WakeUpandStartRemoteSessionAsUser(Error); }

bool CompanionPart::AutoUpdateFromConsole() { return RunAutoUpdateFromConsole(); }

void CompanionPart::CheckCMDFromConsole() { ::CheckCMDFromConsole(QCoreApplication::arguments().mid(1)); }

void CompanionPart::StartAllPipes() {
    const QString folder = GV_ProgramDataFolder.get();
    if (folder.isEmpty())
        return;
    if (!IniReadOrWriteValue(folder + QStringLiteral("ini_pid.ini"), QStringLiteral("PIDS"),
                             QString::number(GV_SessionID.load()), QString::number(GV_PID.load()), false))
        GF_WriteLog(QStringLiteral("[GF_StartAllPipes] ini_pid.ini not written"), false);
}
