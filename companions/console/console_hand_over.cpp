#include "companions/console/console_hand_over.h"

#include "companions/bridge_shared_pid.h"
#include "companions/console/bridge_answer.h"
#include "companions/console/console_link.h"
#include "companions/console/instance_pipes.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_log.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kUserRoutine = QStringLiteral("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsUser]");
const QString kSystemRoutine = QStringLiteral("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsSystem]");

// The start of each routine's lines about a dropped link, and whether its texts end in a colon.
struct RoutineLines {
    QString prefix;
    QString colon;
};

RoutineLines LinesOf(ConsoleRoutine routine) {
    switch (routine) {
    case ConsoleRoutine::FirstStart:
        return {QStringLiteral("[GF_CheckCMDFromConsole] inside if WF_IsUACEnabled "), QString()};
    case ConsoleRoutine::SecondStartAsSystem:
        return {kSystemRoutine + QStringLiteral(" system inside if WF_IsUACEnabled "), QStringLiteral(":")};
    case ConsoleRoutine::SecondStartAsUser:
        break;
    }
    return {kUserRoutine + QStringLiteral(" not system inside if WF_IsUACEnabled "), QStringLiteral(":")};
}

bool IsConsoleLink(const QString& argument) { return argument.contains(QLatin1String(kConsoleLinkScheme)); }

// The link's command when it is valid; otherwise the routine's line is logged and nothing returned.
std::optional<ConsoleLinkCommand> ValidCommand(const QString& argument, ConsoleRoutine routine) {
    const RoutineLines lines = LinesOf(routine);
    try {
        const ConsoleLinkCommand command = ConsoleLinkCommand::fromArgument(argument);
        const ConsoleLinkCheck check = CheckConsoleLink(command, Clock::currentDateTime());
        switch (check.Validity) {
        case ConsoleLinkValidity::Valid:
            return command;
        case ConsoleLinkValidity::Expired:
            GF_WriteLog(lines.prefix + QStringLiteral("String validity expired") + lines.colon + QLatin1Char(' ') +
                            check.ExpiryLocalText,
                        true);
            break;
        case ConsoleLinkValidity::InvalidId:
            GF_WriteLog(lines.prefix + QStringLiteral("invalid id") + lines.colon + QLatin1Char(' ') + command.Id, true);
            break;
        }
    } catch (...) {
        GF_WriteLog(lines.prefix + QStringLiteral("error: ") + CurrentExceptionText(), true);
    }
    return std::nullopt;
}

QStringList ArgumentsOf(const ConsoleHandOverParts& parts) {
    if (parts.arguments)
        return *parts.arguments;
    return QCoreApplication::arguments().mid(1);
}

// WAKEUPNEO, then one CONNTOHOST per valid link in argument order, each on its own connection.
void WakeAndHandOver(int64_t pid, const ConsoleHandOverParts& parts, ConsoleRoutine routine) {
    const auto wake = parts.sendWakeUp ? parts.sendWakeUp : GF_SendWakeUpNeo;
    const auto connect = parts.sendConnect ? parts.sendConnect : GF_SendAutoConnectToHost;
    wake(pid);
    for (const QString& argument : ArgumentsOf(parts)) {
        if (!IsConsoleLink(argument))
            continue;
        if (const std::optional<ConsoleLinkCommand> command = ValidCommand(argument, routine))
            connect(pid, command->Id, command->Password);
    }
}

}  // namespace

void CheckCMDFromConsole(const QStringList& Arguments) {
    GF_WriteLog(QStringLiteral("[GF_CheckCMDFromConsole] "), false);
    for (const QString& argument : Arguments) {
        if (!IsConsoleLink(argument))
            continue;
        if (const std::optional<ConsoleLinkCommand> command = ValidCommand(argument, ConsoleRoutine::FirstStart)) {
            GV_AutoConnectID = command->Id;
            GV_AutoConnectPassword = command->Password;
            GV_ConsolePassword = command->Password;
        }
        return;
    }
}

bool WakeUpandStartRemoteSessionAsSystem(bool& Failed, const ConsoleHandOverParts& Parts) {
    Failed = false;
    GF_WriteLog(QStringLiteral("[ZandrexRemote] - PF_ProcessIsIncurrentSessionUser "), false);
    const int32_t pid = Parts.findInstance ? Parts.findInstance()
                                           : PF_ProcessIsIncurrentSessionUser(QFileInfo(GV_AppFileName.get()).fileName());
    GF_WriteLog(QStringLiteral("[ZandrexRemote] - PF_ProcessIsIncurrentSessionUser: ") + QString::number(pid), true);
    if (pid == -2) {
        Failed = true;
        return false;
    }
    if (pid <= 0)
        return false;
    GF_WriteLog(QStringLiteral("[GF_WakeUpandStartRemoteSessionAsSystem] : GF_SendWakeUpNeo to ") + QString::number(pid), false);
    WakeAndHandOver(pid, Parts, ConsoleRoutine::SecondStartAsSystem);
    GF_WriteLog(kSystemRoutine + QStringLiteral(" - Application,terminate "), true);
    return true;
}

bool WakeUpandStartRemoteSessionAsUser(bool& Failed, const ConsoleHandOverParts& Parts) {
    Failed = false;
    GF_WriteLog(kUserRoutine + QStringLiteral(" start "), false);
    try {
        const uint32_t bridge = Parts.bridgePid ? Parts.bridgePid() : ReadSharedPid(QLatin1String(kPipeBridgePidSection));
        if (bridge == 0)
            return false;
        const QString commandLine =
            Parts.bridgeCommandLine ? Parts.bridgeCommandLine(bridge) : GF_GetZrfgpbCommandLine(bridge);
        if (commandLine.isEmpty())
            return false;
        const int64_t remote = InstanceFromBridgeCommandLine(commandLine);
        GF_WriteLog(kUserRoutine + QStringLiteral(": remote pid  ") + QString::number(remote), false);
        const int64_t own = Parts.ownPid ? Parts.ownPid : QCoreApplication::applicationPid();
        if (remote <= 0 || remote == own)
            return false;
        WakeAndHandOver(remote, Parts, ConsoleRoutine::SecondStartAsUser);
        GF_WriteLog(kUserRoutine + QStringLiteral(" Exit "), false);
        return true;
    } catch (...) {
        Failed = true;
        GF_WriteLog(kUserRoutine + QStringLiteral(" EX ") + CurrentExceptionText(), true);
    }
    return false;
}
