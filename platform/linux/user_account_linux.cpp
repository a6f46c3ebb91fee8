#include "platform/user_account.h"

#include "platform/data_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<UserAccount> FromEntry(const passwd* entry) {
    if (entry == nullptr)
        return std::nullopt;
    UserAccount account;
    account.name = QString::fromLocal8Bit(entry->pw_name);
    account.userId = entry->pw_uid;
    account.groupId = entry->pw_gid;
    account.home = QString::fromLocal8Bit(entry->pw_dir);
    account.shell = QString::fromLocal8Bit(entry->pw_shell);
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        ::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count);
    }
    groups.resize(size_t(std::max(count, 0)));
    account.groups.assign(groups.begin(), groups.end());
    return account;
}

template <typename Key, typename Lookup>
std::optional<UserAccount> Find(Key key, Lookup lookup) {
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (lookup(key, &entry, buffer.data(), buffer.size(), &result) != 0)
        return std::nullopt;
    return FromEntry(result);
}

QString Parent(const QString& folder) { return QFileInfo(QDir::cleanPath(folder)).absolutePath(); }

// XDG_DESKTOP_DIR of the user's user-dirs.dirs ("$HOME/Desktop" or an absolute path).
QString XdgDesktopOf(const QString& home, const QString& configHome) {
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly) && file.size() < 64 * 1024) {
        static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_DESKTOP_DIR\s*=\s*"([^"]*)\"\s*$)"),
                                             QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch()) {
            QString folder = match.captured(1);
            folder.replace(QStringLiteral("$HOME"), home);
            if (QDir::isAbsolutePath(folder))
                return QDir::cleanPath(folder);
        }
    }
    return home + QStringLiteral("/Desktop");
}

UserFolders Folders(const QString& home, const QString& dataHome, const QString& configHome) {
    UserFolders folders;
    folders.profile = QDir::cleanPath(home);
    const QString root = DataRoots::dataRoot();
    if (!root.isEmpty()) {
        // As the own user's folder map has it under a data root.
        folders.desktop = DataRoots::desktopFolder();
        folders.localAppData = Parent(DataRoots::userDataFolder());
        folders.roamingAppData = QDir(root).filePath(QStringLiteral("config"));
        return folders;
    }
    folders.desktop = XdgDesktopOf(folders.profile, configHome);
    folders.localAppData = QDir::cleanPath(dataHome);
    folders.roamingAppData = QDir::cleanPath(configHome);
    return folders;
}

}  // namespace

std::optional<UserAccount> FindUserAccount(const QString& name) {
    const QByteArray key = name.toLocal8Bit();
    if (key.isEmpty())
        return std::nullopt;
    return Find(key.constData(), ::getpwnam_r);
}

std::optional<UserAccount> FindUserAccount(uint32_t userId) { return Find(uid_t(userId), ::getpwuid_r); }

UserFolders FoldersOfUser(const UserAccount& account) {
    return Folders(account.home, account.home + QStringLiteral("/.local/share"), account.home + QStringLiteral("/.config"));
}

UserFolders FoldersOfCurrentUser() {
    const QString home = QDir::homePath();
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    return Folders(home, dataHome.isEmpty() ? home + QStringLiteral("/.local/share") : dataHome,
                   configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome);
}

std::optional<ProcessCredentials> ReadProcessCredentials(uint32_t processId) {
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (processId == 0 || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    ProcessCredentials credentials;
    bool sawUser = false, sawGroup = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "Uid:\treal\teffective\tsaved\tfile system"
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3 && fields[0] == "Uid:")
            credentials.userId = fields[2].toUInt(&sawUser);
        else if (fields.size() >= 3 && fields[0] == "Gid:")
            credentials.groupId = fields[2].toUInt(&sawGroup);
        else if (fields.value(0) == "Groups:") {
            for (qsizetype i = 1; i < fields.size(); ++i) {
                if (!fields[i].isEmpty())
                    credentials.groups.push_back(fields[i].toUInt());
            }
        }
    }
    if (!sawUser || !sawGroup)
        return std::nullopt;
    QFile environment(QStringLiteral("/proc/%1/environ").arg(processId));
    if (environment.open(QIODevice::ReadOnly))
        credentials.systemAccountMark = environment.readAll().split('\0').contains("ZANDREX_AS_SYSTEM=1");
    return credentials;
}
