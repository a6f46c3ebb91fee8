#include "foundation/process_functions.h"

#include "foundation/account_rights.h"
#include "foundation/exe_version.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/data_roots.h"
#include "platform/last_error.h"
#include "platform/process_info.h"
#include "platform/process_list.h"

#include <QDir>
#include <csignal>
#include <exception>
#include <system_error>

uint32_t PF_GetOwnProcessId() { return IProcessInfo::create()->processId(); }

uint32_t PF_GetProcessIdByName(const QString& ExeName) {
    const std::optional<ProcessEntry> process = FindProcess(ExeName);
    return process ? process->processId : 0;
}

bool PF_processExists(const QString& ExeName, uint32_t SessionId) {
    return FindProcess(ExeName, SessionId).has_value();
}

QString PF_GetProcessImagePath(uint32_t ProcessId) {
    const QString path = ReadProcessImagePath(ProcessId);
    if (path.isEmpty()) {
        const uint32_t code = LastError::get();
        throw std::system_error(int(code), std::system_category(), LastError::message(code).toStdString());
    }
    return path;
}

bool PF_IsChildProcess(uint32_t ProcessId) {
    const std::optional<ProcessEntry> process = ReadProcess(ProcessId);
    // An ended child is left to the owner that started it (the spawner keeps its exit code).
    return process && int64_t(process->parentId) == int64_t(GV_PID.load()) && !process->zombie;
}

bool PF_IsChildAppRunningInSameSession(uint32_t ProcessId) { return PF_IsChildProcess(ProcessId); }

uint32_t PF_GetSessionIdOfProcess(uint32_t ProcessId) {
    const std::optional<ProcessEntry> process = ReadProcess(ProcessId);
    return process && process->sessionId ? *process->sessionId : kUnknownSessionId;
}

int32_t PF_ProcessIsIncurrentSessionUser(const QString& ExeName) {
    try {
        WF_EnableAllPrivileges();
        const uint32_t ownId = PF_GetOwnProcessId();
        const QString ownOriginalName = PF_GetEXEOriginalFileName(ownId);
        const uint32_t ownSession = PF_GetSessionIdOfProcess(ownId);
        try {
            for (const ProcessEntry& process : ListProcesses()) {
                if (process.processId == ownId || !process.matchesName(ExeName) || process.sessionId != ownSession)
                    continue;
                const std::optional<VersionBlock> block = ReadProcessVersionBlock(process.processId);
                if (!block || block->string(VersionString::OriginalFileName) != ownOriginalName)
                    continue;
                if (ShortVersionNumber(*block) > 399)
                    return int32_t(process.processId);
            }
            return -1;
        } catch (const std::exception& error) {
            GF_WriteLog(QStringLiteral("[PF_ProcessIsIncurrentSessionUser] Loop EX ") + QString::fromLocal8Bit(error.what()), true);
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[PF_ProcessIsIncurrentSessionUser] EX ") + QString::fromLocal8Bit(error.what()), true);
    }
    return -2;
}

namespace {

// A process below another data root belongs to another installation: it is neither an instance
// of this one nor this one's to end (its companion may be carrying out that installation's restart).
bool OfThisInstallation(const ProcessEntry& process) {
    return QDir::cleanPath(process.dataRoot) == QDir::cleanPath(DataRoots::dataRoot());
}

}  // namespace

bool PF_CheckAltreIstanzeExeByOriginalFileName(uint32_t SkipProcessId, QStringList& ProcessIds, QStringList& SessionIds) {
    WF_EnableAllPrivileges();
    GF_WriteLog(QStringLiteral("[PF_CheckAltreIstanzeExeByOriginalFileName] - inizio controllo processi "), false);
    bool found = false;
    try {
        for (const ProcessEntry& process : ListProcesses()) {
            if (process.processId == SkipProcessId || !OfThisInstallation(process))
                continue;
            const std::optional<VersionBlock> block = ReadProcessVersionBlock(process.processId);
            if (!block || block->string(VersionString::OriginalFileName).toUpper() != QLatin1String(kMainProgramOriginalFileName))
                continue;
            ProcessIds.append(QString::number(process.processId));
            SessionIds.append(QString::number(process.sessionId.value_or(kUnknownSessionId)));
            found = true;
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[UN_ProcessFunctions.PF_CheckAltreIstanzeExeByOriginalFileName] -  Error: ") +
                        QString::fromLocal8Bit(error.what()) + QStringLiteral(" - "),
                    false);
    }
    GF_WriteLog(QStringLiteral("[PF_CheckAltreIstanzeExeByOriginalFileName] - fine controllo processi "), false);
    return found;
}

namespace {

// The name itself, or a leftover copy of it: the name (without an ".exe" ending, too) + "_bk".
bool MatchesNameOrLeftover(const ProcessEntry& process, const QString& exeName) {
    static const QString leftover = QStringLiteral("_bk");
    if (process.matchesName(exeName) || process.matchesName(exeName + leftover))
        return true;
    return exeName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) && process.matchesName(exeName.chopped(4) + leftover);
}

}  // namespace

bool PF_KillProcessesByName(uint32_t SkipProcessId, const QString& ExeName, bool OnlyVersion4AndLater) {
    WF_EnableAllPrivileges();
    bool result = false;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.processId == SkipProcessId || !MatchesNameOrLeftover(process, ExeName) || !OfThisInstallation(process))
            continue;
        // One process that cannot be read must not leave the later matches running.
        try {
            PF_GetProcessImagePath(process.processId);
        } catch (const std::system_error& error) {
            GF_WriteLog(QStringLiteral("[PF_KillProcessesByName] skipped process %1: %2")
                            .arg(process.processId)
                            .arg(QString::fromLocal8Bit(error.what())),
                        true);
            continue;
        }
        if (OnlyVersion4AndLater) {
            const std::optional<VersionBlock> block = ReadProcessVersionBlock(process.processId);
            if (!block || ShortVersionNumber(*block) < 400)
                continue;
        }
        result = ::kill(pid_t(process.processId), SIGKILL) == 0;
    }
    return result;
}
