#include "foundation/process_functions.h"

#include "foundation/global_vars.h"
#include "platform/last_error.h"
#include "platform/process_info.h"
#include "platform/process_list.h"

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
    if (!process || int64_t(process->parentId) != int64_t(GV_PID.load()))
        return false;
    if (process->zombie) {
        ReapEndedChild(ProcessId);
        return false;
    }
    return true;
}

bool PF_IsChildAppRunningInSameSession(uint32_t ProcessId) { return PF_IsChildProcess(ProcessId); }
