#include "ui/console_agent_close.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "foundation/program_log.h"
#include "foundation/service_utils.h"

namespace {

void Log(const QString& text, bool forced = false) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.FormCloseQuery] - ") + text, forced);
}

bool AgentRunning() {
    const QString name = QLatin1String(ConsoleAgentCloseParts::kServiceName);
    return SU_ServiceExists(QString(), name) && SU_ServiceIsRunning(QString(), name);
}

}  // namespace

void TellConsoleAgentOfClose(const ConsoleAgentCloseParts& Parts) {
    try {
        if (!(Parts.agentRunning ? Parts.agentRunning() : AgentRunning()))
            return;
        const QString path = Parts.iniPath.isEmpty() ? GV_ConsoleIniPath.get() : Parts.iniPath;
        if (!IniFile(path).WriteString(QStringLiteral("CH"), QStringLiteral("CHCO"), QStringLiteral("0")))
            throw std::runtime_error("cannot write " + path.toStdString());
        Log(QStringLiteral("call to console START"));
        QString answer;
        QueryConsoleAgent(Parts.endpoint, answer);
        Log(QStringLiteral("call to console END"));
    } catch (...) {
        Log(QStringLiteral("error call to console ") + CurrentExceptionText(), true);
    }
}
