#include "server/access_accounts_file.h"

#include "foundation/global_vars.h"
#include "foundation/memory_ini_file.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kAccountsSection = QStringLiteral("ACCESS_ACCOUNTS");
const QString kSettingsSection = QStringLiteral("SETTINGS");

// The profile functions this file was written with drop a value's enclosing double quotes.
QString WithoutEnclosingQuotes(const QString& value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// A device, a pipe or a huge file with the right name must neither block nor exhaust the
// program: only a regular file within the bound is read, and never more than the bound.
std::optional<MemoryIniFile> LoadAccessAccountsIni(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile() || info.size() > kMaxAccessAccountsFileBytes) {
        GF_WriteLog(QStringLiteral("[AccessAccountsFile] not a readable access-account file, skipped: ") + path, true);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxAccessAccountsFileBytes + 1);
    if (bytes.size() > kMaxAccessAccountsFileBytes)
        return std::nullopt;
    MemoryIniFile ini;
    ini.LoadFromBytes(bytes);
    if (!ini.SectionExists(kAccountsSection))
        return std::nullopt;
    return ini;
}

QString NewestAccessAccountsIni(const QString& programFolder) {
    const QFileInfoList candidates =
        QDir(programFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Name);
    QString newestName;
    QDateTime newestTime;
    for (const QFileInfo& candidate : candidates) {
        const QDateTime modified = candidate.lastModified();
        if (!newestName.isEmpty() && modified <= newestTime)
            continue;
        if (!LoadAccessAccountsIni(candidate.filePath()))
            continue;
        newestName = candidate.fileName();
        newestTime = modified;
    }
    return newestName;
}

}  // namespace

std::optional<OldAccessSettings> ReadOldAccessSettings(const QString& Path) {
    const std::optional<MemoryIniFile> ini = LoadAccessAccountsIni(Path);
    if (!ini)
        return std::nullopt;
    const auto value = [&](const char* key) {
        return WithoutEnclosingQuotes(ini->ReadString(kSettingsSection, QLatin1String(key), QString()));
    };
    return OldAccessSettings{.Guid = value("GUID"), .EncryptedPassword = value("HP")};
}

QString GF_GetAccessAccountsIniName(const QString& ProgramFolder) {
    const QString defaultName = GF_GetProgramNameNoBlanks() + QStringLiteral(".ini");
    if (!GV_bIsRebranded.load())
        return defaultName;
    const QString newest = NewestAccessAccountsIni(ProgramFolder);
    return newest.isEmpty() ? defaultName : newest;
}
