#include "foundation/elevation.h"

#include "foundation/command_line_switches.h"
#include "foundation/exception_text.h"
#include "foundation/file_system_functions.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/program_log.h"
#include "foundation/rcdata_resources.h"
#include "foundation/resource_extraction.h"
#include "foundation/run_as_admin.h"
#include "foundation/system_folders.h"
#include "foundation/trusted_library_file.h"
#include "platform/last_error.h"
#include "platform/windows_command_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Item(const QString& name, const QString& value) {
    return QStringLiteral(" +") + name + QLatin1Char('=') + value;
}

// The folder must be ours alone: a folder another user could write would let them swap the
// program that runs as root between our check and the prompt.
bool IsOwnerOnlyFolder(const QString& folder) {
    struct stat facts {};
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &facts) != 0)
        return false;
    return S_ISDIR(facts.st_mode) && facts.st_uid == ::geteuid() && (facts.st_mode & 0077) == 0;
}

bool MakeOwnerOnlyFolder(const QString& folder) {
    QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsOwnerOnlyFolder(folder);
}

// The companion installed beside the program, when nobody else could have changed it.
std::optional<QString> InstalledCompanion() {
    const QString path = QFileInfo(GV_AppFileName.get()).absolutePath() + QLatin1Char('/') + kRemoteSystemResourceName;
    QString reason;
    if (QFileInfo(path).isExecutable() && IsTrustedLibraryFile(path, reason))
        return path;
    return std::nullopt;
}

std::optional<QString> ExtractedCompanion() {
    const QString folder = RemoteSystemExtractionFolder();
    const QString path = folder + kRemoteSystemResourceName;
    if (!MakeOwnerOnlyFolder(folder)) {
        GF_WriteLog(QStringLiteral("[GF_ExtractRemoteSystemExe] no owner-only folder ") + folder, true);
        return std::nullopt;
    }
    const std::optional<QByteArray> resource = ReadRcDataResource(kRemoteSystemResourceName);
    if (!resource || !GF_ExtractResource(kRemoteSystemResourceName, kRemoteSystemResourceName, folder))
        return std::nullopt;
    QFile written(path);
    QString reason;
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != *resource || !IsTrustedLibraryFile(path, reason)) {
        GF_WriteLog(QStringLiteral("[GF_ExtractRemoteSystemExe] refused ") + path + QStringLiteral(" ") + reason, true);
        return std::nullopt;
    }
    return path;
}

}  // namespace

ElevationParameterFacts ElevationParametersFromGlobals() {
    ElevationParameterFacts facts;
    facts.AppFileName = GV_AppFileName.get();
    facts.SessionID = GV_SessionID;
    facts.PrivateMode = GV_PrivateMode;
    facts.PidToKill = GV_PidToKill.get();
    facts.DebugMode = GV_DebugMode;
    facts.Arguments = SplitWindowsCommandLine(GF_CommandLine()).mid(1);
    return facts;
}

QString GF_ElevationParameters(const ElevationParameterFacts& Facts) {
    QString parameters = QStringLiteral("+Caller=RPA +ProgramName=\"") + Facts.AppFileName + QLatin1Char('"');
    parameters += Item(QStringLiteral("Session"), QString::number(Facts.SessionID));
    parameters += Item(QStringLiteral("UIA"), Facts.PrivateMode ? QStringLiteral("1") : QStringLiteral("0"));
    if (!Facts.PidToKill.isEmpty())
        parameters += Item(QStringLiteral("PidToKill"), Facts.PidToKill);
    if (Facts.DebugMode)
        parameters += Item(QStringLiteral("DebugMode"), QStringLiteral("1"));
    QString list = QStringLiteral("'-SYSNAE");
    if (Facts.DebugMode)
        list += QStringLiteral(" -DEBUGMODE");
    for (const QString& argument : Facts.Arguments)
        if (GF_IsParamToForward(argument))
            list = QLatin1Char(' ') + list + QLatin1Char(' ') + argument;
    return parameters + QStringLiteral(" +Parameters:") + list + QLatin1Char('\'');
}

bool GF_IsParamToForward(const QString& Argument) {
    static const QStringList kept{QStringLiteral("-DEBUGMODE"), QStringLiteral("-CUIA"), QStringLiteral("-TOKILL"),
                                  QStringLiteral("-SYSNAE"), QStringLiteral("-TOELEVATE")};
    return !kept.contains(Argument, Qt::CaseInsensitive);
}

QString RemoteSystemExtractionFolder() {
    return GetTempFolder() + QStringLiteral("ZandrexRemoteSystem-") + QString::number(::geteuid()) + QLatin1Char('/');
}

QString GF_ExtractRemoteSystemExe() {
    if (const std::optional<QString> installed = InstalledCompanion())
        return *installed;
    if (const std::optional<QString> extracted = ExtractedCompanion())
        return *extracted;
    GF_WriteLog(QStringLiteral("[GF_ExtractRemoteSystemExe] no trusted companion to run"), true);
    return QString();
}

bool GF_EelevateApplication(uint32_t& Error) {
    const auto broker = IElevationBroker::create();
    return GF_EelevateApplication(*broker, Error);
}

bool GF_EelevateApplication(IElevationBroker& Broker, uint32_t& Error) {
    Error = 0;
    try {
        PF_KillProcessesByName(uint32_t(GV_PID.load()), kRemoteSystemExeName, false);
        const QString exe = GF_ExtractRemoteSystemExe();
        const QString parameters = GF_ElevationParameters(ElevationParametersFromGlobals());
        const uint32_t code = exe.isEmpty() ? 2 : WF_RunAsAdmin(Broker, exe, parameters);
        if (code == 0)
            return true;
        Error = code;
        GF_WriteLog(QStringLiteral("[GF_EelevateApplication]: Cannot run program (") + exe + QStringLiteral(", ") + parameters +
                        QStringLiteral(", ") + QString::number(code) + QStringLiteral(") ") + LastError::message(code),
                    true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_EelevateApplication]: EX (") + CurrentExceptionText() + QLatin1Char(')'), true);
    }
    return false;
}

void GF_RemoveRemoteSystemExs() {
    PF_KillProcessesByName(uint32_t(GV_PID.load()), kRemoteSystemExeName, false);
    const QString path = RemoteSystemExtractionFolder() + kRemoteSystemResourceName;
    GF_WriteLog(QStringLiteral("[ZandrexRemote]: Termina ed elimina ") + path, false);
    if (QFileInfo::exists(path))
        GF_DeleteFileForced(path);
}

bool GF_DeleteFileForced(const QString& Path) { return FS_DeleteFileForced(Path); }
