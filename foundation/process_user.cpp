#include "foundation/process_user.h"

#include "foundation/account_rights.h"
#include "foundation/program_log.h"
#include "foundation/system_information.h"
#include "platform/last_error.h"

#include <stdexcept>

namespace {

// The error of a session without a user token (ERROR_NO_TOKEN).
constexpr int32_t kNoToken = 1008;

QString WithSeparator(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void ClearFolders(TSessionInfo& info) {
    info.Desktop_Path.clear();
    info.Temp_Path.clear();
    info.LocalAppData_Path.clear();
    info.RoamingAppData_Path.clear();
    info.Profile_Path.clear();
}

}  // namespace

int32_t PU_GetSessionUserFoldersPath(TSessionInfo& Info) {
    return PU_GetSessionUserFoldersPath(Info, *ISessionDirectory::create());
}

int32_t PU_GetSessionUserFoldersPath(TSessionInfo& Info, const ISessionDirectory& Sessions) {
    GF_WriteLog(QStringLiteral("[PU_GetSessionUserFoldersPath] PU_GetSessionUserFoldersPathOverVista"), false);
    if (Info.ID <= 0) {
        ClearFolders(Info);
        return int32_t(LastError::InvalidParameter);
    }
    const QString owner = Sessions.sessionUserName(uint32_t(Info.ID));
    if (owner.isEmpty())
        return kNoToken;
    const std::optional<UserAccount> account = FindUserAccount(owner);
    if (!account)
        return int32_t(LastError::NoneMapped);
    if (Info.user.isEmpty()) {
        Info.user = account->name;
        Info.domain = GetComputerNameFull();
    }
    const UserFolders folders = FoldersOfUser(*account);
    Info.Desktop_Path = folders.desktop;
    Info.Profile_Path = WithSeparator(folders.profile);
    Info.LocalAppData_Path = WithSeparator(folders.localAppData);
    if (!Info.LocalAppData_Path.isEmpty())
        Info.Temp_Path = Info.LocalAppData_Path + QStringLiteral("Temp/");
    Info.RoamingAppData_Path = WithSeparator(folders.roamingAppData);
    return 0;
}

std::optional<SecurityIdentifier> SidFromText(const QString& Text) {
    const QStringList parts = Text.split(QLatin1Char('-'));
    if (parts.size() < 3 || parts[0] != QLatin1String("S") || parts[1] != QLatin1String("1"))
        return std::nullopt;
    bool ok = false;
    const qulonglong authority = parts[2].toULongLong(&ok);
    if (!ok || authority >= (qulonglong(1) << 48))
        return std::nullopt;
    SecurityIdentifier sid;
    for (int i = 0; i < 6; ++i)
        sid.authority[size_t(i)] = uint8_t(authority >> (8 * (5 - i)));
    for (qsizetype i = 3; i < parts.size(); ++i) {
        const uint32_t value = parts[i].toUInt(&ok);
        if (!ok)
            return std::nullopt;
        sid.subAuthorities.push_back(value);
    }
    return sid;
}

QString PU_SidToString(const SecurityIdentifier& Sid) {
    if (Sid.revision != 1 || Sid.subAuthorities.size() > 15)
        return {};
    const auto& a = Sid.authority;
    QString text = QStringLiteral("[S-%1-").arg(Sid.revision);
    if (a[0] != 0 || a[1] != 0) {
        for (uint8_t byte : a)
            text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    } else {
        text += QString::number((uint32_t(a[2]) << 24) | (uint32_t(a[3]) << 16) | (uint32_t(a[4]) << 8) | a[5]);
    }
    for (uint32_t sub : Sid.subAuthorities)
        text += QLatin1Char('-') + QString::number(sub);
    return text + QLatin1Char(']');
}

ProcessCredentials PU_GetTokenInformation(uint32_t ProcessId) {
    const std::optional<ProcessCredentials> credentials = ReadProcessCredentials(ProcessId);
    if (!credentials)
        throw std::runtime_error("Unable to get token information");
    return *credentials;
}

QString PU_GetProcessUserSid(uint32_t ProcessId) {
    try {
        const ProcessCredentials credentials = PU_GetTokenInformation(ProcessId);
        QString text;
        if (credentials.userId == 0 && credentials.systemAccountMark)
            text = QStringLiteral("S-1-5-18");
        else if (const std::optional<UserAccount> account = FindUserAccount(credentials.userId))
            WF_GetAccountSid(account->name, text);
        const std::optional<SecurityIdentifier> sid = SidFromText(text);
        return sid ? PU_SidToString(*sid) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

QString PU_GetKnownFolderPath(KnownFolder Folder) {
    const UserFolders folders = FoldersOfCurrentUser();
    switch (Folder) {
    case KnownFolder::Desktop:
        return folders.desktop;
    case KnownFolder::Profile:
        return folders.profile;
    case KnownFolder::LocalAppData:
        return folders.localAppData;
    case KnownFolder::RoamingAppData:
        return folders.roamingAppData;
    }
    return {};
}
