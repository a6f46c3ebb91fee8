#include "foundation/account_rights.h"

#include "foundation/program_log.h"
#include "platform/last_error.h"
#include "platform/machine_identity.h"
#include "platform/process_info.h"
#include "platform/user_rights.h"

#include <QStringList>

namespace {

const QString SystemSid = QStringLiteral("S-1-5-18");
const QString EveryoneSid = QStringLiteral("S-1-1-0");
const QString AdministratorsSid = QStringLiteral("S-1-5-32-544");
const QString PolicyKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System");

// The machine part of a local account's identifier: three 32-bit numbers from the machine
// identifier, so that the same account has the same identifier on every start.
QString machineSidPart() {
    const QString digits = MachineIdentity::machineGuid().remove(QLatin1Char('-'));
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << QString::number(digits.mid(i * 8, 8).toUInt(nullptr, 16));
    return parts.join(QLatin1Char('-'));
}

}  // namespace

bool WF_IsUserAdmin() {
    try {
        return IUserRights::create()->processIsAdministrator();
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[WF_IsUserAdmin] EX ") + QString::fromLocal8Bit(error.what()), true);
        return true;
    }
}

bool WF_IsUACEnabled() {
    const auto policies = IPolicyValues::create();
    return WF_IsUACEnabled(*policies);
}

bool WF_IsUACEnabled(IPolicyValues& Policies) {
    int32_t value = 0;
    if (!WF_ReadRegistryInteger(Policies, PolicyKey, QStringLiteral("EnableLUA"), value))
        return true;
    return value == 1;
}

bool WF_IsElevated() { return IUserRights::create()->processIsElevated(); }

bool WF_IsElevatedAsSystem() {
    const QString name = IProcessInfo::create()->processUserName();
    return WF_IsElevated() &&
           (name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0 || WF_GetProcessUserSid() == SystemSid);
}

void WF_EnableAllPrivileges() {}

bool WF_ReadRegistryInteger(const QString& KeyPath, const QString& ValueName, int32_t& Value) {
    const auto policies = IPolicyValues::create();
    return WF_ReadRegistryInteger(*policies, KeyPath, ValueName, Value);
}

bool WF_ReadRegistryInteger(IPolicyValues& Policies, const QString& KeyPath, const QString& ValueName, int32_t& Value) {
    QString key = KeyPath;
    if (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    if (key.compare(PolicyKey, Qt::CaseInsensitive) != 0) {
        LastError::set(LastError::FileNotFound);
        return false;
    }
    if (!Policies.open()) {
        LastError::set(LastError::AccessDenied);
        return false;
    }
    const IPolicyValues::Query answer = Policies.query(ValueName, Value);
    Policies.close();
    LastError::set(answer == IPolicyValues::Query::Present  ? LastError::NoError
                   : answer == IPolicyValues::Query::Absent ? LastError::FileNotFound
                                                             : LastError::InvalidParameter);
    return answer == IPolicyValues::Query::Present;
}

bool WF_GetAccountSid(const QString& AccountName, QString& Sid) {
    LastError::set(LastError::NoError);
    if (AccountName.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0)
        Sid = SystemSid;
    else if (AccountName.compare(WF_GetEveryoneName(), Qt::CaseInsensitive) == 0)
        Sid = EveryoneSid;
    else if (AccountName.compare(QLatin1String("Administrators"), Qt::CaseInsensitive) == 0)
        Sid = AdministratorsSid;
    else if (const auto uid = IUserRights::create()->userId(AccountName))
        Sid = QStringLiteral("S-1-5-21-%1-%2").arg(machineSidPart()).arg(*uid);
    else
        return false;
    return true;
}

QString WF_GetProcessUserSid() {
    const auto process = IProcessInfo::create();
    if (process->runsAsSystemAccount())
        return SystemSid;
    QString sid;
    WF_GetAccountSid(process->processUserName(), sid);
    return sid;
}

QString WF_GetEveryoneName() { return QStringLiteral("Everyone"); }

bool KeepFolderToOwner(const QString& Folder, uint32_t Mode) { return IUserRights::create()->keepFolderToOwner(Folder, Mode); }
