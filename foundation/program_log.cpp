#include "foundation/program_log.h"

#include "foundation/global_vars.h"
#include "foundation/txt_file_log.h"
#include "platform/platform_log.h"

namespace {
// What the platform layer reports goes to the program log wherever the program log is linked in.
const bool platformLogRouted = [] {
    PlatformLog::setSink(&GF_WriteLog);
    return true;
}();
}  // namespace

void GF_WriteLog(const QString& Text, bool WriteHovewer) {
    if (TTxtFileLog* log = GV_MainLog.load())
        log->Log(Text, WriteHovewer);
}

void GF_DrainLogs(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (TTxtFileLog* log : {GV_MainLog.load(), GV_ErrorLog.load()}) {
        if (!log)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        log->Drain(std::max(left, std::chrono::milliseconds(0)));
    }
}
