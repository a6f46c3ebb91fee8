#include "platform/session_directory.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QMap>
#include <QMutex>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

uint32_t sessionIdFromDisplayName(const QString& displayName) {
    static const QRegularExpression pattern(QStringLiteral("^[^:]*:(\\d+)(\\.\\d+)?$"));
    const auto match = pattern.match(displayName);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const uint32_t display = match.captured(1).toUInt(&ok);
    return ok ? display + 1 : 0;
}

namespace {

QString userNameOfUid(uid_t uid) {
    passwd entry{};
    passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &result) != 0 || result == nullptr)
        return {};
    return QString::fromLocal8Bit(result->pw_name);
}

const QString DefaultLogindFolder = QStringLiteral("/run/systemd/sessions");

QMutex logindFolderLock;
QString logindFolder = DefaultLogindFolder;  // guarded by logindFolderLock

// logind keeps one state file of KEY=value lines per session (named by the session id); a
// graphical session names its X display. Empty when no session has that display.
QMap<QString, QString> logindStateOfDisplay(uint32_t display, QString& sessionName) {
    QString folder;
    {
        QMutexLocker lock(&logindFolderLock);
        folder = logindFolder;
    }
    const QDir sessions(folder);
    const QString wanted = QStringLiteral(":%1").arg(display);
    for (const QString& name : sessions.entryList(QDir::Files)) {
        QFile file(sessions.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QMap<QString, QString> values;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1));
        }
        if (values.value(QStringLiteral("DISPLAY")) == wanted) {
            sessionName = name;
            return values;
        }
    }
    return {};
}

// logind keeps LockedHint in memory only: asked over the system bus, false when it cannot be.
bool logindLockedHint(const QString& sessionName) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    constexpr int TimeoutMs = 2000;
    const QString service = QStringLiteral("org.freedesktop.login1");
    QDBusMessage getSession = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/login1"),
                                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                                             QStringLiteral("GetSession"));
    getSession << sessionName;
    const QDBusMessage path = bus.call(getSession, QDBus::Block, TimeoutMs);
    if (path.type() != QDBusMessage::ReplyMessage || path.arguments().isEmpty())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(service, path.arguments().first().value<QDBusObjectPath>().path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    const QDBusMessage value = bus.call(get, QDBus::Block, TimeoutMs);
    if (value.type() != QDBusMessage::ReplyMessage || value.arguments().isEmpty())
        return false;
    return value.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Any user can bind the socket of a display nobody serves yet (the folder is writable by all), so
// its owner names a session user only for a process that acts as nobody but itself with it. The
// name is not followed: a link there would name the owner of whatever it points at.
QString xSocketOwner(uint32_t display) {
    struct stat info{};
    const QByteArray path = QStringLiteral("/tmp/.X11-unix/X%1").arg(display).toLocal8Bit();
    if (::lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return userNameOfUid(info.st_uid);
}

class LinuxSessionDirectory final : public ISessionDirectory {
public:
    uint32_t currentSessionId() const override {
        return sessionIdFromDisplayName(qEnvironmentVariable("DISPLAY"));
    }

    QString sessionUserName(uint32_t sessionId) const override {
        if (sessionId == 0)
            return {};
        const uint32_t display = sessionId - 1;
        QString session;
        QString user = logindStateOfDisplay(display, session).value(QStringLiteral("USER"));
        // Root starts programs and makes folders as the user named here: never on a socket's word.
        if (user.isEmpty() && ::geteuid() != 0)
            user = xSocketOwner(display);
        if (user.isEmpty())
            user = qEnvironmentVariable("ZANDREX_SESSION_USER");
        return user;
    }

    LogindSessionState sessionState(uint32_t sessionId) const override {
        LogindSessionState state;
        QString session;
        const QMap<QString, QString> values = sessionId == 0 ? QMap<QString, QString>()
                                                             : logindStateOfDisplay(sessionId - 1, session);
        if (values.isEmpty())
            return state;
        state.known = true;
        state.active = values.value(QStringLiteral("ACTIVE")) == QLatin1String("1");
        state.lockedHint = logindLockedHint(session);
        return state;
    }
};

}  // namespace

void SetLogindSessionFolder(const QString& folder) {
    QMutexLocker lock(&logindFolderLock);
    logindFolder = folder.isEmpty() ? DefaultLogindFolder : folder;
}

std::unique_ptr<ISessionDirectory> ISessionDirectory::create() { return std::make_unique<LinuxSessionDirectory>(); }
