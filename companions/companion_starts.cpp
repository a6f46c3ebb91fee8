#include "companions/companion_starts.h"

#include "companions/companion_command_lines.h"
#include "companions/companion_files.h"
#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/process_starters.h"
#include "foundation/program_log.h"
#include "foundation/session_user_starters.h"
#include "foundation/trusted_library_file.h"

#include <QFileInfo>
#include <exception>

namespace {

QString exceptionText(const std::exception& error) { return QString::fromLocal8Bit(error.what()); }

uint32_t startInUserSession(const QString& logName, const QString& path, const QString& commandLine) {
    GF_WriteLog(logName + QStringLiteral(" start in the current active logon session"), true);
    try {
        return PF_RunInteractive(path, commandLine);
    } catch (const std::exception& error) {
        GF_WriteLog(logName + QStringLiteral(" UserSystem EX: ") + exceptionText(error), true);
        return 0;
    }
}

uint32_t startAsChild(const QString& logName, const QString& path, const QString& commandLine) {
    // The companion runs as this process: only a file no other user could have put or changed
    // there is started (for root, one a user swapped in would run as root).
    QString reason;
    if (!IsTrustedLibraryFile(path, reason)) {
        GF_WriteLog(logName + QStringLiteral(" refused ") + path + QStringLiteral(": ") + reason, true);
        return 0;
    }
    try {
        uint32_t processId = 0;
        if (const uint32_t error = PF_RunProcess(path, processId, 0, commandLine, true); error != 0) {
            GF_WriteLog(logName + QStringLiteral(" not started, error ") + QString::number(error) + QStringLiteral(": ") + path,
                        true);
            return 0;
        }
        return processId;
    } catch (const std::exception& error) {
        GF_WriteLog(logName + QStringLiteral(" EX: ") + exceptionText(error), true);
        return 0;
    }
}

// The program plays the system account: the companion belongs in the session's user's hands,
// which needs a user to start it as.
uint32_t start(CompanionProgram companion, const QString& commandLine, bool asSystem) {
    const QString logName = CompanionFiles::logName(companion);
    const QString path = CompanionFiles::path(companion);
    if (path.isEmpty())
        return 0;
    if (asSystem && GV_SessionUserFound.load())
        return startInUserSession(logName, path, commandLine);
    return startAsChild(logName, path, commandLine);
}

uint32_t prepareAndStart(CompanionProgram companion, const QString& commandLine, bool asSystem) {
    CompanionFiles::prepare(companion);
    return start(companion, commandLine, asSystem);
}

}  // namespace

uint32_t GF_StartZRDesktopViewer(const QString& HostId, const QString& Device, bool AsSystem) {
    const QString commandLine =
        CompanionCommandLines::desktopViewer(CompanionCommandValues::current(), HostId, Device);
    GF_WriteLog(QStringLiteral("[GF_StartZRDesktopViewer] params ") + commandLine, false);
    return start(CompanionProgram::DesktopViewer, commandLine, AsSystem);
}

uint32_t GF_StartFileTransferViewer(bool AsSystem) {
    if (GV_PIDReViewer.load() == 1) {
        GF_WriteLog(QStringLiteral("[GF_StartFileTransferViewer] REVIEWER IN DEBUG MODE"), false);
        return 1;
    }
    return prepareAndStart(CompanionProgram::FileViewer,
                           CompanionCommandLines::fileViewer(CompanionCommandValues::current()), AsSystem);
}

uint32_t GF_StartInboxViewer(bool AsSystem) {
    return prepareAndStart(CompanionProgram::InboxViewer,
                           CompanionCommandLines::inboxViewer(CompanionCommandValues::current()), AsSystem);
}

uint32_t GF_StartZRChatExe(bool AsSystem) {
    if (!CompanionFiles::prepare(CompanionProgram::Chat)) {
        GF_WriteLog(QStringLiteral("[GF_StartZRChatExe] resource not extracted ") +
                        CompanionFiles::path(CompanionProgram::Chat),
                    true);
        return 0;
    }
    return start(CompanionProgram::Chat, CompanionCommandLines::chat(CompanionCommandValues::current()), AsSystem);
}

uint32_t GF_StartPipeBridgeExe(bool AsSystem) {
    return prepareAndStart(CompanionProgram::PipeBridge,
                           CompanionCommandLines::pipeBridge(CompanionCommandValues::current()), AsSystem);
}

uint32_t GF_StartVUDaridudAdurova(const QString& PrintFile, bool AsSystem) {
    GV_FileToPrint = PrintFile;
    if (TPipeServer* server = GV_PipeServer())
        server->addPendingPrintFile(PrintFile);
    const QString commandLine = CompanionCommandLines::printPreview(CompanionCommandValues::current());
    GF_WriteLog(QStringLiteral("[GF_StartVUDaridudAdurova] Extract Resource ") +
                    CompanionFiles::path(CompanionProgram::PrintPreview),
                false);
    return prepareAndStart(CompanionProgram::PrintPreview, commandLine, AsSystem);
}

bool GF_StartPipeBridgeAndLoadSettings() {
    GF_WriteLog(QStringLiteral("[GF_StartPipeBridgeAndLoadSettings] : Start "), false);
    const uint32_t processId = GF_StartPipeBridgeExe(GV_IsRunningAsSystem.load());
    GV_PID_PipeBridge = processId;
    if (processId == 0)
        return false;
    // Any process may bring its windows to the front here: the permission has no counterpart.
    GF_WriteLog(QStringLiteral("[GF_StartPipeBridgeAndLoadSettings] AllowSetForegroundWindow to ") +
                    QString::number(processId),
                false);
    return true;
}
