#include "foundation/command_line_switches.h"

#include "foundation/global_vars.h"
#include "foundation/guarded_value.h"
#include "foundation/network_file_system.h"
#include "platform/windows_command_line.h"

#include <QFileInfo>

namespace {

GuardedValue<QString>& KeptCommandLine() {
    static GuardedValue<QString> commandLine;
    return commandLine;
}

const QChar kDash = QLatin1Char('-');
const QChar kEquals = QLatin1Char('=');
const QChar kDoubleQuote = QLatin1Char('"');

QString ExactValue(const QString& name) { return GF_GetCmdLineValue(name, QString(), false, kDash, kEquals, kDoubleQuote); }

int32_t IntegerValue(const QString& name) {
    bool ok = false;
    const int value = ExactValue(name).toInt(&ok);
    return ok ? value : 0;
}

// A program started from a network share runs from a network file system here.
bool ProgramFolderIsOnNetwork(const QString& appFileName) {
    if (appFileName.startsWith(QLatin1String("\\\\")))
        return true;
    return !appFileName.isEmpty() && NetworkFileSystem::IsOnNetworkMount(QFileInfo(appFileName).absolutePath());
}

}  // namespace

void GF_SetCommandLine(const QString& AppFileName, const QStringList& Arguments) {
    GV_AppFileName = AppFileName;
    KeptCommandLine() = BuildWindowsCommandLine(AppFileName, Arguments);
}

QString GF_CommandLine() { return KeptCommandLine().get(); }

bool GF_IsCmdLineSwitch(const QString& Switch) {
    return GF_CommandLine().toUpper().contains(Switch.toUpper());
}

QString GF_GetCmdLineValueOf(const QString& CommandLine, const QString& Name, const QString& Default, bool IgnoreCase,
                             QChar SwitchChar, QChar Separator, QChar Quote) {
    const QString name = IgnoreCase ? Name.toUpper() : Name;
    for (const QString& part : CommandLine.split(SwitchChar)) {
        const QStringList fields = part.split(Separator);
        if ((IgnoreCase ? fields.first().toUpper() : fields.first()) != name)
            continue;
        if (fields.size() < 2)
            return Default;
        return QString(fields[1]).remove(Quote).trimmed();
    }
    return Default;
}

QString GF_GetCmdLineValue(const QString& Name, const QString& Default, bool IgnoreCase, QChar SwitchChar,
                           QChar Separator, QChar Quote) {
    return GF_GetCmdLineValueOf(GF_CommandLine(), Name, Default, IgnoreCase, SwitchChar, Separator, Quote);
}

void GF_ReadCommandLineSwitches() {
    GV_DebugDLLPath = ExactValue(QStringLiteral("DEBUGDLL"));
    GV_StartedAsService = GF_IsCmdLineSwitch(QStringLiteral("-SERVICE"));
    // A file, not a switch: web-socket logging is turned on by placing it in the current folder.
    GV_WebSocketLog = QFileInfo::exists(QStringLiteral("-WBSLOG"));
    GV_DebugMode = GF_IsCmdLineSwitch(QStringLiteral("-DEBUGMODE"));
    GV_AutoUpdate = GF_IsCmdLineSwitch(QStringLiteral("-AUTOUPDATE"));
    GV_Reboot = GF_IsCmdLineSwitch(QStringLiteral("-REBOOT"));
    GV_ChangeUIAccess = GF_IsCmdLineSwitch(QStringLiteral("-CUIA"));
    GV_ToElevate = GF_IsCmdLineSwitch(QStringLiteral("-TOELEVATE"));
    if (GV_ToElevate && GF_IsCmdLineSwitch(QStringLiteral("-TOKILL")))
        GV_PidToKill = GF_GetCmdLineValue(QStringLiteral("TOKILL"), QString(), true, kDash, kEquals, kDoubleQuote);
    GV_InstallService = GF_IsCmdLineSwitch(QStringLiteral("-INSTALLSERVICE"));
    GV_RunAutoUpdate = GF_IsCmdLineSwitch(QStringLiteral("-RUNAUTOUPDATE"));
    GV_NoAutoElev = GF_IsCmdLineSwitch(QStringLiteral("-NOAUTOELEV"));
    GV_NetNAE = ProgramFolderIsOnNetwork(GV_AppFileName.get());
    GV_SysNAE = GF_IsCmdLineSwitch(QStringLiteral("-SYSNAE"));
    GV_MultiUser = GF_IsCmdLineSwitch(QStringLiteral("-MULTIUSER"));
    GV_DebugViewerPID = IntegerValue(QStringLiteral("DEBUGVIEWER"));
    const QChar at = QLatin1Char('@');
    GV_CmdDescription = GF_GetCmdLineValue(QStringLiteral("DES"), QString(), true, at, kEquals, kDoubleQuote);
    GV_CmdOrganization = GF_GetCmdLineValue(QStringLiteral("ORG"), QString(), true, at, kEquals, kDoubleQuote);
    GV_PIDReViewer = IntegerValue(QStringLiteral("PIDREVIEWER"));
}
