// logind's session changes as the window hears them, on a private message bus where the test
// plays logind: a session that appears on the followed display is a logon (one on another display
// is nothing), its LockedHint and the Lock and Unlock requests are a lock and an unlock told once
// each, its state "closing" a logoff and its removal the end of the session, not told again after
// the logoff. Without a bus there is nothing to follow, and that is said.

#include "platform/session_events.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_child.h"
#include "transport/thread_event_queue.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct LogindSessionEntry {
    QString id;
    uint uid = 0;
    QString user;
    QString seat;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const LogindSessionEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.uid << entry.user << entry.seat << entry.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, LogindSessionEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.uid >> entry.user >> entry.seat >> entry.path;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(LogindSessionEntry)

namespace {

const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString Session = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The manager and its sessions: ListSessions and the sessions' Display and LockedHint. It answers
// on a thread of its own, since the code under test asks it with blocking calls.
class LogindStandIn final : public QDBusVirtualObject {
public:
    struct SessionFacts {
        QString display;
        bool locked = false;
    };

    void setSession(const QString& path, SessionFacts facts) {
        std::lock_guard lock(FLock);
        FSessions.insert(path, facts);
    }
    // ListSessions answers a list of texts instead of its structures.
    void answerListOfTexts() {
        std::lock_guard lock(FLock);
        FListOfTexts = true;
    }
    void removeSession(const QString& path) {
        std::lock_guard lock(FLock);
        FSessions.remove(path);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(FLock);
        if (message.interface() == Manager && message.member() == QStringLiteral("ListSessions") && FListOfTexts) {
            connection.send(message.createReply(QStringList(FSessions.keys())));
            return true;
        }
        if (message.interface() == Manager && message.member() == QStringLiteral("ListSessions")) {
            QList<LogindSessionEntry> list;
            for (auto session = FSessions.cbegin(); session != FSessions.cend(); ++session)
                list.append({session.key().section(QLatin1Char('/'), -1), 1000, QStringLiteral("user"),
                             QStringLiteral("seat0"), QDBusObjectPath(session.key())});
            connection.send(message.createReply(QVariant::fromValue(list)));
            return true;
        }
        if (message.interface() == Properties && message.member() == QStringLiteral("Get") &&
            FSessions.contains(message.path())) {
            const SessionFacts facts = FSessions.value(message.path());
            const QString name = message.arguments().value(1).toString();
            const QVariant value = name == QStringLiteral("Display") ? QVariant(facts.display) : QVariant(facts.locked);
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not played here")));
        return true;
    }

private:
    std::mutex FLock;
    QMap<QString, SessionFacts> FSessions;
    bool FListOfTexts = false;
};

class SessionEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qDBusRegisterMetaType<LogindSessionEntry>();
        qDBusRegisterMetaType<QList<LogindSessionEntry>>();
        ASSERT_TRUE(Folder.isValid());
        Address = QStringLiteral("unix:path=") + Folder.filePath(QStringLiteral("bus"));
        Daemon = std::make_unique<SpawnedChild>(
            QStringLiteral("/usr/bin/dbus-daemon"),
            QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--address=") + Address},
            std::nullopt);
        ASSERT_TRUE(Daemon->started());
        ASSERT_TRUE(PollUntil([&] { return QFileInfo::exists(Folder.filePath(QStringLiteral("bus"))); },
                              [] { std::this_thread::sleep_for(10ms); }, 20s));
        // The stand-in's connection lives on its own thread, where its object answers. The bus's
        // socket file appears when the daemon binds it, a moment before it listens: connecting
        // is tried again until it takes.
        StandInThread.start();
        const auto connectStandIn = [this] {
            OnStandIn([this] {
                const QString name = QStringLiteral("logind-stand-in");
                QDBusConnection bus = QDBusConnection::connectToBus(Address, name);
                if (!bus.isConnected()) {
                    QDBusConnection::disconnectFromBus(name);
                    return;
                }
                StandInReady = bus.registerService(Login1) &&
                               bus.registerVirtualObject(ManagerPath, &StandIn, QDBusConnection::SubPath);
            });
            return StandInReady;
        };
        ASSERT_TRUE(PollUntil(connectStandIn, [] { std::this_thread::sleep_for(20ms); }, 20s));
    }
    void TearDown() override {
        Events.reset();
        OnStandIn([] { QDBusConnection::disconnectFromBus(QStringLiteral("logind-stand-in")); });
        StandInThread.quit();
        StandInThread.wait();
    }

    SessionEventsTest() {
        StandInQueue.moveToThread(&StandInThread);
        StandIn.moveToThread(&StandInThread);
    }

    // Runs `work` on the stand-in's thread and returns when it has run; the work goes through a
    // queue the thread sanitizer can follow.
    void OnStandIn(std::function<void()> work) {
        std::promise<void> done;
        StandInQueue.Post([&] {
            work();
            done.set_value();
        });
        done.get_future().wait();
    }

    void Emit(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        OnStandIn([signal] { QDBusConnection(QStringLiteral("logind-stand-in")).send(signal); });
    }
    void EmitManager(const char* name, const char* id, const QString& path) {
        Emit(ManagerPath, Manager, QString::fromLatin1(name),
             {QString::fromLatin1(id), QVariant::fromValue(QDBusObjectPath(path))});
    }
    void EmitChanged(const QString& path, const QVariantMap& changed) {
        Emit(path, Properties, QStringLiteral("PropertiesChanged"),
             {Session, changed, QStringList()});
    }

    bool Register(uint32_t sessionId = 3) {
        Events = ISessionEvents::create(Address);
        return Events->registerFor(sessionId, [this](SessionChange change) { Told.push_back(change); });
    }

    // Waits until `count` changes were told, then a little longer so that a change told twice shows.
    std::vector<SessionChange> TellsAfter(size_t count) {
        PollUntil([&] { return Told.size() >= count; },
                  [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }, 20s);
        const auto settle = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < settle)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return Told;
    }

    QTemporaryDir Folder;
    QString Address;
    std::unique_ptr<SpawnedChild> Daemon;
    QThread StandInThread;
    ThreadEventQueue StandInQueue;
    LogindStandIn StandIn;
    bool StandInReady = false;
    std::unique_ptr<ISessionEvents> Events;
    std::vector<SessionChange> Told;

    const QString Own = QStringLiteral("/org/freedesktop/login1/session/_31");
    const QString Other = QStringLiteral("/org/freedesktop/login1/session/_32");
};

TEST_F(SessionEventsTest, ALogonOnTheDisplayIsToldAndOneOnAnotherDisplayIsNot) {
    ASSERT_TRUE(Register(3)) << Events->errorText().toStdString();  // display :2
    StandIn.setSession(Other, {QStringLiteral(":7")});
    EmitManager("SessionNew", "c2", Other);
    StandIn.setSession(Own, {QStringLiteral(":2")});
    EmitManager("SessionNew", "c1", Own);
    EXPECT_EQ(TellsAfter(1), std::vector<SessionChange>{SessionChange::Logon});
}

TEST_F(SessionEventsTest, LockAndUnlockAreToldOnceEachThenLogoffAndNoEndAfterIt) {
    StandIn.setSession(Own, {QStringLiteral(":2")});
    ASSERT_TRUE(Register(3)) << Events->errorText().toStdString();
    EmitChanged(Own, {{QStringLiteral("LockedHint"), true}});
    Emit(Own, Session, QStringLiteral("Lock"), {});  // the request to the locker, after the fact
    EmitChanged(Own, {{QStringLiteral("LockedHint"), false}});
    EmitChanged(Own, {{QStringLiteral("State"), QStringLiteral("closing")}});
    StandIn.removeSession(Own);
    EmitManager("SessionRemoved", "c1", Own);
    EXPECT_EQ(TellsAfter(3),
              (std::vector<SessionChange>{SessionChange::Lock, SessionChange::Unlock, SessionChange::Logoff}));
}

TEST_F(SessionEventsTest, ARemovedSessionIsItsEndAndAnotherSessionsChangesAreNotTold) {
    StandIn.setSession(Own, {QStringLiteral(":2"), true});
    StandIn.setSession(Other, {QStringLiteral(":7")});
    ASSERT_TRUE(Register(3)) << Events->errorText().toStdString();
    EmitChanged(Other, {{QStringLiteral("LockedHint"), true}});
    EmitManager("SessionRemoved", "c2", Other);
    Emit(Own, Session, QStringLiteral("Unlock"), {});  // it started locked
    EmitManager("SessionRemoved", "c1", Own);
    EXPECT_EQ(TellsAfter(2), (std::vector<SessionChange>{SessionChange::Unlock, SessionChange::Terminate}));
}

// Whoever may send on the bus is not trusted to send the shapes logind sends.
TEST_F(SessionEventsTest, SignalsOfAnotherShapeAreIgnored) {
    StandIn.setSession(Own, {QStringLiteral(":2")});
    ASSERT_TRUE(Register(3));
    Emit(ManagerPath, Manager, QStringLiteral("SessionNew"), {QStringLiteral("c1"), QStringLiteral("not a path")});
    Emit(ManagerPath, Manager, QStringLiteral("SessionRemoved"), {QStringLiteral("c1")});
    Emit(Own, Properties, QStringLiteral("PropertiesChanged"), {Session, QStringLiteral("not a map"), QStringList()});
    Emit(Own, Properties, QStringLiteral("PropertiesChanged"), {Session});
    Emit(Own, Properties, QStringLiteral("PropertiesChanged"),
         {Session, QVariant::fromValue(QStringList{QStringLiteral("LockedHint")}), QStringList()});
    EmitChanged(Own, {{QStringLiteral("LockedHint"), true}});
    EXPECT_EQ(TellsAfter(1), std::vector<SessionChange>{SessionChange::Lock});
}

TEST_F(SessionEventsTest, ASessionListOfAnotherShapeFollowsNoSessionUntilOneAppears) {
    StandIn.setSession(Own, {QStringLiteral(":2")});
    StandIn.answerListOfTexts();
    ASSERT_TRUE(Register(3));
    EmitChanged(Own, {{QStringLiteral("LockedHint"), true}});
    EmitManager("SessionNew", "c1", Own);
    EXPECT_EQ(TellsAfter(1), std::vector<SessionChange>{SessionChange::Logon});
}

// A second registration stays as the witness that the change went out.
TEST_F(SessionEventsTest, AfterUnregisteringNothingIsTold) {
    StandIn.setSession(Own, {QStringLiteral(":2")});
    ASSERT_TRUE(Register(3));
    std::vector<SessionChange> unregistered;
    const std::unique_ptr<ISessionEvents> gone = ISessionEvents::create(Address);
    ASSERT_TRUE(gone->registerFor(3, [&](SessionChange change) { unregistered.push_back(change); }));
    gone->unregister();
    EmitChanged(Own, {{QStringLiteral("LockedHint"), true}});
    EXPECT_EQ(TellsAfter(1), std::vector<SessionChange>{SessionChange::Lock});
    EXPECT_TRUE(unregistered.empty());
}

TEST_F(SessionEventsTest, WithoutABusOrADisplayThereIsNothingToFollow) {
    const std::unique_ptr<ISessionEvents> noBus =
        ISessionEvents::create(QStringLiteral("unix:path=") + Folder.filePath(QStringLiteral("none")));
    EXPECT_FALSE(noBus->registerFor(3, [](SessionChange) {}));
    EXPECT_FALSE(noBus->errorText().isEmpty());
    const std::unique_ptr<ISessionEvents> service = ISessionEvents::create(Address);
    EXPECT_FALSE(service->registerFor(0, [](SessionChange) {}));
    EXPECT_FALSE(service->errorText().isEmpty());
}

}  // namespace
