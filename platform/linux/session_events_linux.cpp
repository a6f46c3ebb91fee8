// logind's view of one X display's session, turned into the session changes of the window: a new
// session on the display is a logon, its LockedHint (or the Lock and Unlock requests to its
// screen locker) a lock or an unlock, its state "closing" a logoff and its removal the end of the
// session. Each is told once: a lock already told is not told again, and neither is the end of a
// session whose logoff was told.

#include "platform/session_events.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QObject>
#include <QVariantMap>
#include <atomic>

namespace {

const QString Service = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int TimeoutMs = 2000;

std::atomic<int> ConnectionCount{0};

// SessionNew and SessionRemoved carry (id, object path); empty for any other shape.
QString SessionPathOf(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || !arguments[1].canConvert<QDBusObjectPath>())
        return {};
    return arguments[1].value<QDBusObjectPath>().path();
}

}  // namespace

class LogindSessionEvents final : public QObject, public ISessionEvents {
    Q_OBJECT
public:
    explicit LogindSessionEvents(const QString& busAddress) : FBusAddress(busAddress) {}
    ~LogindSessionEvents() override {
        unregister();
        if (!FConnectionName.isEmpty())
            QDBusConnection::disconnectFromBus(FConnectionName);
    }

    bool registerFor(uint32_t sessionId, Handler handler) override;
    void unregister() override;
    QString errorText() const override { return FError; }

private slots:
    // The signals' arguments are read from the message itself: a bus peer is not trusted to send
    // the types it should, and a message of another shape is ignored.
    void onSessionNew(const QDBusMessage& message);
    void onSessionRemoved(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);
    void onLockRequest() { tellLocked(true); }
    void onUnlockRequest() { tellLocked(false); }

private:
    QDBusConnection bus();
    QVariant sessionProperty(const QString& path, const QString& name);
    bool ownDisplay(const QString& path);
    QString findOwnSession();
    void follow(const QString& path);
    void forget();
    void tellLocked(bool locked);
    // A copy runs: the handler may unregister, or end the process, while it runs.
    void tell(SessionChange change) {
        if (const Handler handler = FHandler)
            handler(change);
    }

    const QString FBusAddress;
    QString FConnectionName;
    QString FError;
    Handler FHandler;
    QString FDisplay;        // ":N" of the session followed
    QString FSessionPath;    // logind's object of the session on that display, empty when none
    bool FLocked = false;
    bool FLoggedOff = false;
    bool FRegistered = false;
};

QDBusConnection LogindSessionEvents::bus() {
    if (FBusAddress.isEmpty())
        return QDBusConnection::systemBus();
    if (FConnectionName.isEmpty()) {
        FConnectionName = QStringLiteral("zr-session-events-%1").arg(++ConnectionCount);
        return QDBusConnection::connectToBus(FBusAddress, FConnectionName);
    }
    return QDBusConnection(FConnectionName);
}

QVariant LogindSessionEvents::sessionProperty(const QString& path, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(Service, path, PropertiesInterface, QStringLiteral("Get"));
    get << SessionInterface << name;
    const QDBusMessage reply = bus().call(get, QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

bool LogindSessionEvents::ownDisplay(const QString& path) {
    return sessionProperty(path, QStringLiteral("Display")).toString() == FDisplay;
}

// ListSessions answers a(susso): id, uid, user name, seat, object path.
QString LogindSessionEvents::findOwnSession() {
    const QDBusMessage reply = bus().call(
        QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface, QStringLiteral("ListSessions")),
        QDBus::Block, TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    if (!reply.arguments().constFirst().canConvert<QDBusArgument>())
        return {};
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    if (list.currentSignature() != QStringLiteral("a(susso)"))
        return {};
    QStringList paths;
    list.beginArray();
    while (!list.atEnd()) {
        QString id, user, seat;
        uint uid = 0;
        QDBusObjectPath path;
        list.beginStructure();
        list >> id >> uid >> user >> seat >> path;
        list.endStructure();
        paths << path.path();
    }
    list.endArray();
    for (const QString& path : paths)
        if (ownDisplay(path))
            return path;
    return {};
}

bool LogindSessionEvents::registerFor(uint32_t sessionId, Handler handler) {
    unregister();
    if (sessionId == 0) {
        FError = QStringLiteral("no display session to follow");
        return false;
    }
    QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        FError = connection.lastError().message();
        if (FError.isEmpty())
            FError = QStringLiteral("no system bus");
        return false;
    }
    FDisplay = QStringLiteral(":%1").arg(sessionId - 1);
    FRegistered = true;
    const bool newOk = connection.connect(Service, ManagerPath, ManagerInterface, QStringLiteral("SessionNew"), this,
                                          SLOT(onSessionNew(QDBusMessage)));
    const bool removedOk = connection.connect(Service, ManagerPath, ManagerInterface, QStringLiteral("SessionRemoved"),
                                              this, SLOT(onSessionRemoved(QDBusMessage)));
    if (!newOk || !removedOk) {
        FError = QStringLiteral("logind's session signals cannot be followed");
        unregister();
        return false;
    }
    FHandler = std::move(handler);
    FLoggedOff = false;
    if (const QString path = findOwnSession(); !path.isEmpty())
        follow(path);
    FError.clear();
    return true;
}

void LogindSessionEvents::unregister() {
    if (!FRegistered)
        return;
    QDBusConnection connection = bus();
    forget();
    connection.disconnect(Service, ManagerPath, ManagerInterface, QStringLiteral("SessionNew"), this,
                          SLOT(onSessionNew(QDBusMessage)));
    connection.disconnect(Service, ManagerPath, ManagerInterface, QStringLiteral("SessionRemoved"), this,
                          SLOT(onSessionRemoved(QDBusMessage)));
    FHandler = nullptr;
    FRegistered = false;
}

void LogindSessionEvents::follow(const QString& path) {
    forget();
    FSessionPath = path;
    QDBusConnection connection = bus();
    connection.connect(Service, path, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                       SLOT(onPropertiesChanged(QDBusMessage)));
    connection.connect(Service, path, SessionInterface, QStringLiteral("Lock"), this, SLOT(onLockRequest()));
    connection.connect(Service, path, SessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlockRequest()));
    // Read after the subscriptions, not before: the bus only sends their match rules, and it acts on
    // a connection's messages in order, so once this call is answered every later change reaches
    // us. Read first, a lock in between was neither in the state read nor told.
    FLocked = sessionProperty(path, QStringLiteral("LockedHint")).toBool();
}

void LogindSessionEvents::forget() {
    if (FSessionPath.isEmpty())
        return;
    QDBusConnection connection = bus();
    connection.disconnect(Service, FSessionPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                          SLOT(onPropertiesChanged(QDBusMessage)));
    connection.disconnect(Service, FSessionPath, SessionInterface, QStringLiteral("Lock"), this,
                          SLOT(onLockRequest()));
    connection.disconnect(Service, FSessionPath, SessionInterface, QStringLiteral("Unlock"), this,
                          SLOT(onUnlockRequest()));
    FSessionPath.clear();
}

void LogindSessionEvents::onSessionNew(const QDBusMessage& message) {
    const QString path = SessionPathOf(message);
    if (!FRegistered || path.isEmpty() || path == FSessionPath || !ownDisplay(path))
        return;
    follow(path);
    FLoggedOff = false;
    tell(SessionChange::Logon);
}

void LogindSessionEvents::onSessionRemoved(const QDBusMessage& message) {
    const QString path = SessionPathOf(message);
    if (!FRegistered || path.isEmpty() || path != FSessionPath)
        return;
    forget();
    if (!FLoggedOff)
        tell(SessionChange::Terminate);
}

void LogindSessionEvents::onPropertiesChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (!FRegistered || arguments.size() < 2 || arguments[0].toString() != SessionInterface ||
        !arguments[1].canConvert<QDBusArgument>())
        return;
    const QDBusArgument map = arguments[1].value<QDBusArgument>();
    if (map.currentSignature() != QStringLiteral("a{sv}"))
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(map);
    if (changed.contains(QStringLiteral("LockedHint")))
        tellLocked(changed.value(QStringLiteral("LockedHint")).toBool());
    if (changed.value(QStringLiteral("State")).toString() == QStringLiteral("closing") && !FLoggedOff) {
        FLoggedOff = true;
        tell(SessionChange::Logoff);
    }
}

void LogindSessionEvents::tellLocked(bool locked) {
    if (!FRegistered || locked == FLocked)
        return;
    FLocked = locked;
    tell(locked ? SessionChange::Lock : SessionChange::Unlock);
}

std::unique_ptr<ISessionEvents> ISessionEvents::create(const QString& busAddress) {
    return std::make_unique<LogindSessionEvents>(busAddress);
}

#include "session_events_linux.moc"
