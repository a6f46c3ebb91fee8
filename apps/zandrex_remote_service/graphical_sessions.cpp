#include "apps/zandrex_remote_service/graphical_sessions.h"

#include "platform/data_roots.h"
#include "platform/owned_file.h"
#include "platform/user_account.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

constexpr qsizetype kMaxConfigurationBytes = 64 * 1024;

// The display's socket is there and bound by root or by that user: any user can bind the socket
// of a display nobody serves, and the program would then show itself to that user's server.
bool XServerRunsFor(uint32_t sessionId, const QString& user) {
    struct stat info{};
    const QByteArray path = QStringLiteral("/tmp/.X11-unix/X%1").arg(sessionId - 1).toLocal8Bit();
    if (::lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    const std::optional<UserAccount> account = FindUserAccount(user);
    return info.st_uid == 0 || (account && info.st_uid == account->userId);
}

void AddWithUser(QList<GraphicalSession>& sessions, uint32_t sessionId, const QString& user) {
    if (sessionId == 0 || user.isEmpty())
        return;
    for (const GraphicalSession& known : sessions) {
        if (known.sessionId == sessionId)
            return;
    }
    sessions << GraphicalSession{sessionId, user};
}

QString LogindDisplay(const QString& stateFile) {
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("DISPLAY="))
            return QString::fromUtf8(line.mid(8)).trimmed();
    }
    return {};
}

}  // namespace

QString ConfiguredDisplayFile() { return DataRoots::machineDataFolder() + QStringLiteral("/service.ini"); }

GraphicalSessionsNow CurrentGraphicalSessions(const ISessionDirectory& Sessions, const QString& LogindFolder) {
    GraphicalSessionsNow now;
    // The machine data folder may be open to other users: only a file of root's (or of the
    // service's own account) that nobody else may change names the display and its user.
    const std::optional<QByteArray> iniText = ReadTrustedFile(ConfiguredDisplayFile(), kMaxConfigurationBytes, now.configurationRefused);
    if (const std::optional<ConfiguredDisplay> configured = iniText ? ReadConfiguredDisplay(*iniText) : std::nullopt) {
        const uint32_t sessionId = sessionIdFromDisplayName(configured->display);
        if (sessionId == 0)
            return now;
        const QString user = configured->user.isEmpty() ? Sessions.sessionUserName(sessionId) : configured->user;
        if (XServerRunsFor(sessionId, user))
            AddWithUser(now.sessions, sessionId, user);
        return now;
    }
    const QStringList files = QDir(LogindFolder).entryList(QDir::Files);
    for (const QString& file : files) {
        const uint32_t sessionId = sessionIdFromDisplayName(LogindDisplay(LogindFolder + u'/' + file));
        if (sessionId != 0)
            AddWithUser(now.sessions, sessionId, Sessions.sessionUserName(sessionId));
    }
    return now;
}
