// The server's event dispatcher on a thread of its own, driven by Qt's real sockets, timers and
// queued calls: what the service's loop relies on must behave as with Qt's own dispatcher.

#include "tools/localservice/epoll_event_dispatcher.h"
#include "tools/localservice/thread_call_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;  // generous: CI machines are loaded

// A thread whose loop runs on the dispatcher; `run` executes on it and waits for the result.
// The work and its results pass through a queue of ours, whose hand-over the thread sanitizer
// sees (it cannot see inside Qt's own blocking call).
class DispatcherThread {
public:
    DispatcherThread() {
        FThread.setEventDispatcher(new EpollEventDispatcher);
        FCalls.moveToThread(&FThread);
        FThread.start();
    }
    ~DispatcherThread() {
        FThread.quit();
        FThread.wait();
    }
    void run(const std::function<void()>& work) { FCalls.run(work); }
    // Runs the thread's own loop inside `work` until `done` holds or the wait runs out.
    static bool spinUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > kWaitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

private:
    QThread FThread;
    ThreadCallQueue FCalls;
};

TEST(EpollEventDispatcherTest, ManySocketsAnsweredAndDescriptorsReused) {
    DispatcherThread thread;
    bool allAnswered = false;
    thread.run([&] {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* accepted = server.nextPendingConnection()) {
                QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [accepted] {
                    while (accepted->canReadLine())
                        accepted->write(accepted->readLine());
                });
                QObject::connect(accepted, &QTcpSocket::disconnected, accepted, &QObject::deleteLater);
            }
        });
        // Three rounds of many clients, each round closing all: later rounds get the numbers of
        // descriptors the earlier ones closed, under new notifiers.
        allAnswered = true;
        for (int round = 0; round < 3 && allAnswered; ++round) {
            std::vector<std::unique_ptr<QTcpSocket>> clients;
            int answered = 0;
            for (int i = 0; i < 200; ++i) {
                auto client = std::make_unique<QTcpSocket>();
                const QByteArray line = QByteArray::number(round * 1000 + i) + '\n';
                QTcpSocket* raw = client.get();
                QObject::connect(raw, &QTcpSocket::connected, raw, [raw, line] { raw->write(line); });
                QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw, line, &answered] {
                    if (raw->canReadLine() && raw->readLine() == line)
                        ++answered;
                });
                client->connectToHost(QHostAddress::LocalHost, server.serverPort());
                clients.push_back(std::move(client));
            }
            allAnswered = DispatcherThread::spinUntil([&] { return answered == 200; });
            for (auto& client : clients)
                client->abort();
        }
    });
    EXPECT_TRUE(allAnswered);
}

TEST(EpollEventDispatcherTest, DisabledNotifierStaysQuietWhileItsSocketIsReady) {
    DispatcherThread thread;
    int activations = 0;
    thread.run([&] {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        QSocketNotifier notifier(pair[0], QSocketNotifier::Read);
        // Level-triggered like poll(): the unread byte keeps the socket ready, so only the
        // notifier's being disabled keeps it from firing on every pass.
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&] {
            ++activations;
            notifier.setEnabled(false);
        });
        ASSERT_EQ(::write(pair[1], "x", 1), 1);
        EXPECT_TRUE(DispatcherThread::spinUntil([&] { return activations > 0; }));
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        notifier.setEnabled(true);
        EXPECT_TRUE(DispatcherThread::spinUntil([&] { return activations > 1; }));
        notifier.setEnabled(false);
        ::close(pair[0]);
        ::close(pair[1]);
    });
    EXPECT_EQ(activations, 2);
}

TEST(EpollEventDispatcherTest, TimersFireInDueOrderAndStopWhenKilled) {
    DispatcherThread thread;
    std::vector<int> fired;
    int beats = 0;
    thread.run([&] {
        // Started in an order other than their due order; even if the thread stalls past all
        // three, they fire by due time.
        QTimer::singleShot(30, [&] { fired.push_back(30); });
        QTimer::singleShot(10, [&] { fired.push_back(10); });
        QTimer::singleShot(20, [&] { fired.push_back(20); });
        // A repeating timer that ends itself on its third beat, and one that another stops first.
        QTimer repeating;
        QObject::connect(&repeating, &QTimer::timeout, [&] {
            if (++beats == 3)
                repeating.stop();
        });
        repeating.start(5);
        QTimer victim;
        victim.setSingleShot(true);
        bool victimFired = false;
        QObject::connect(&victim, &QTimer::timeout, [&] { victimFired = true; });
        victim.start(40);
        QTimer::singleShot(15, [&] { victim.stop(); });
        EXPECT_GT(victim.remainingTime(), 0);
        EXPECT_TRUE(DispatcherThread::spinUntil([&] { return fired.size() == 3 && beats == 3; }));
        // Past the victim's due time: it must not fire.
        QTimer settle;
        settle.setSingleShot(true);
        settle.start(60);
        EXPECT_TRUE(DispatcherThread::spinUntil([&] { return !settle.isActive(); }));
        EXPECT_FALSE(victimFired);
        EXPECT_EQ(beats, 3);
    });
    EXPECT_EQ(fired, (std::vector<int>{10, 20, 30}));
}

TEST(EpollEventDispatcherTest, CallsFromOtherThreadsWakeTheLoop) {
    DispatcherThread thread;
    // Each blocking call returns only once the waiting loop was woken and ran it.
    int calls = 0;
    for (int i = 0; i < 100; ++i)
        thread.run([&] { ++calls; });
    EXPECT_EQ(calls, 100);
}

}  // namespace
