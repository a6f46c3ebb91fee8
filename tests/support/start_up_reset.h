#pragma once
// The start-up's program-wide state put back to what a new process has: its logs drained and
// closed, both databases closed, every folder, flag and the session id empty again. Tests and
// benchmarks of the start-up call it between runs that share one process.

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/txt_file_log.h"

#include <chrono>

inline void ResetStartUpVariables() {
    for (std::atomic<TTxtFileLog*>* log : {&GV_MainLog, &GV_ErrorLog}) {
        if (TTxtFileLog* old = log->exchange(nullptr)) {
            old->Drain(std::chrono::seconds(5));
            delete old;
        }
    }
    delete GV_SystemDB.exchange(nullptr);
    delete GV_UserDB.exchange(nullptr);
    for (GuardedValue<QString>* folder : {&GV_ProgramDataFolder, &GV_ProgramLogPath, &GV_LangFolder, &GV_UserFolder,
                                          &GV_RemotePrinterFolder, &GV_SessionUserName, &GV_DesktopFolder, &GV_TempFolder,
                                          &GV_ProgramTempFolder, &GV_ClipboardTempFolder, &GV_SnapshotsFolder, &GV_VideoFolder})
        *folder = QString();
    for (std::atomic<bool>* flag : {&GV_MultiUser, &GV_DebugMode, &GV_StartedAsService, &GV_IsRunningAsSystem,
                                    &GV_SessionUserFound, &GV_UserInfoSet, &GV_BetaChannel})
        *flag = false;
    GV_SessionID = 0;
}
