#include "apps/zandrex_remote_service/graphical_sessions.h"

#include "platform/data_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

bool XServerRuns(uint32_t sessionId) {
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(sessionId - 1));
}

void AddWithUser(QList<GraphicalSession>& sessions, uint32_t sessionId, const ISessionDirectory& directory) {
    if (sessionId == 0)
        return;
    for (const GraphicalSession& known : sessions) {
        if (known.sessionId == sessionId)
            return;
    }
    const QString user = directory.sessionUserName(sessionId);
    if (!user.isEmpty())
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

QList<GraphicalSession> CurrentGraphicalSessions(const ISessionDirectory& Sessions, const QString& LogindFolder) {
    QList<GraphicalSession> sessions;
    const QString configured =
        QSettings(ConfiguredDisplayFile(), QSettings::IniFormat).value(QStringLiteral("Service/Display")).toString();
    if (!configured.isEmpty()) {
        const uint32_t sessionId = sessionIdFromDisplayName(configured);
        if (sessionId != 0 && XServerRuns(sessionId))
            AddWithUser(sessions, sessionId, Sessions);
        return sessions;
    }
    const QStringList files = QDir(LogindFolder).entryList(QDir::Files);
    for (const QString& file : files)
        AddWithUser(sessions, sessionIdFromDisplayName(LogindDisplay(LogindFolder + u'/' + file)), Sessions);
    return sessions;
}
