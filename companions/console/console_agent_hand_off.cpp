#include "companions/console/console_agent_hand_off.h"

#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/rebranding_values.h"
#include "foundation/service_utils.h"
#include "foundation/string_encryption.h"
#include "foundation/text_digests.h"
#include "platform/clock.h"

#include <QFile>
#include <stdexcept>

namespace {

const QString kConnectedLog = QStringLiteral("[TTHUdateLabelConnectionState.UpdateStateLabel.CT_TClientState.Connected] - ");

bool ServiceRunning(const QString& name) { return SU_ServiceExists(QString(), name) && SU_ServiceIsRunning(QString(), name); }

QString ConsoleLogin(const QString& id, TDBUser* database) {
    const QString secret =
        GF_IsConsoleConnectionAllowed(database) ? GetSHA256Hex(GV_HostPassword.get()).toUpper() : QStringLiteral("0");
    return EncryptWithMachineKey(id + QLatin1Char('-') + secret);
}

QString VersionText(bool withBuild) {
    const CT_ProgramVersionInfo version = OwnProgramVersion();
    QString text = QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release);
    if (withBuild)
        text += QLatin1Char('.') + QString::number(version.Build);
    return text;
}

// The file exists and only its owner may read it before the first secret goes in.
void PrepareIniFile(const QString& path) {
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot restrict " + path.toStdString() + ": " + file.errorString().toStdString());
}

void WriteValues(const ConsoleHandOffValues& values, const QString& iniPath, TDBUser* database) {
    IniFile file(iniPath);
    for (const auto& [key, value] : values.ini)
        if (!file.WriteString(QStringLiteral("CH"), key, value))
            throw std::runtime_error("cannot write " + key.toStdString() + " to " + iniPath.toStdString());
    if (!database)
        return;
    for (const auto& [key, value] : values.store)
        if (!database->SetConfigValue(key, value, 0))
            throw std::runtime_error("cannot store " + key.toStdString());
}

}  // namespace

ConsoleHandOffValues ConsoleHandOffValues::current(const QString& ApplicationExeName, const QDateTime& NowUtc,
                                                   TDBUser* Database) {
    const QString id = GV_IDRemote.get();
    std::vector<std::pair<QString, QString>> common = {
        {QStringLiteral("CHLN"), ConsoleLogin(id, Database)},
        {QStringLiteral("CHPI"), QString::number(GV_PID.load())},
        {QStringLiteral("CHKA"), NowUtc.toUTC().toString(QStringLiteral("yyyyMMddhhmmss"))},
        {QStringLiteral("CHBS"), GV_StartedAsService.load() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("CHFP"), ApplicationExeName},
        {QStringLiteral("CHPV"), QString()},
        {QStringLiteral("CHGA"), GV_WebSocketHost.get() + QLatin1Char(':') + QString::number(GV_WebSocketPort.load())},
        {QStringLiteral("SHORTID"), QString(id).remove(QLatin1Char(' '))},
        {QStringLiteral("CHCO"), QStringLiteral("1")},
    };
    ConsoleHandOffValues values{.ini = common, .store = common};
    values.ini[5].second = VersionText(true);
    values.store[5].second = VersionText(false);
    values.ini.emplace_back(QStringLiteral("CHREBRFP"), GV_bIsRebranded.load() ? GF_GetRebrandingAU() : QStringLiteral(" "));
    return values;
}

void GF_ConsoleAgentHandOff(TDBUser* Database, const QString& ApplicationExeName, const ConsoleAgentParts& Parts) {
    try {
        const auto running = Parts.serviceRunning ? Parts.serviceRunning : ServiceRunning;
        const bool ca = running(QLatin1String(kConsoleAgentService));
        const bool vez = running(QLatin1String(kVezAgentService));
        if (!ca && !vez)
            return;
        const QString iniPath = Parts.iniPath.isEmpty() ? GV_ConsoleIniPath.get() : Parts.iniPath;
        PrepareIniFile(iniPath);
        if (ca)
            GF_WriteLog(kConnectedLog + QStringLiteral("Zandrex CONSOLE Service Installed And Running "), true);
        if (vez)
            GF_WriteLog(kConnectedLog + QStringLiteral("Zandrex VEZ Service Installed And Running "), true);
        try {
            WriteValues(ConsoleHandOffValues::current(ApplicationExeName, Clock::currentDateTime(), Database), iniPath,
                        Database);
        } catch (...) {
            GF_WriteLog(kConnectedLog + QStringLiteral("error ") + CurrentExceptionText(), true);
        }
        if (ca)
            (Parts.callAgent ? Parts.callAgent : StartConsoleAgentCall)(Parts.endpoint);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TTHUdateLabelConnectionState.UpdateStateLabel] - Error first ") + CurrentExceptionText(), true);
    }
}
