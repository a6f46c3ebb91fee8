// Who may use a pipe: a client of another uid is refused, the session user's is admitted, and a
// client does not talk to a server that another uid set up under the name. The other uid comes
// from a forked child that drops its rights, so these tests need root (as CI runs them).

#include "platform/data_roots.h"
#include "platform/pipe_address.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/fake_session_directory.h"
#include "tests/support/pipe_event_recorder.h"

#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kUidWithoutUser = 54321;

uint32_t uidOf(const char* user) {
    const passwd* entry = ::getpwnam(user);
    return entry ? uint32_t(entry->pw_uid) : kUidWithoutUser;
}

sockaddr_un socketAddress(const QString& pipeName, socklen_t* length) {
    const QByteArray name = PipeAddress::abstractName(pipeName);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    return address;
}

// Runs `body` in a forked child under `uid` and returns its exit code (-1 when it hangs). The
// child only makes system calls: the parent has threads, so nothing else is safe after fork.
int runAs(uint32_t uid, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(20);
        ::_exit(body());
    }
    for (int step = 0; step < 1000; ++step) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// 0: the server's greeting came (admitted); 1: the server closed the connection (refused).
int connectAndReadGreeting(const sockaddr_un& address, socklen_t length) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return 10;
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[32];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    return got > 0 ? 0 : got == 0 ? 1 : 11;
}

class PipePeerPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "dropping to another uid needs root";
        DataRoots::setDataRoot(FRoot.path());
    }
    void TearDown() override { DataRoots::setDataRoot(QString()); }

    QString pipeName() const { return QStringLiteral("clientremotepipeipworks%1").arg(::getpid()); }

    QTemporaryDir FRoot;
    PipeLogRecorder FLog;
};

}  // namespace

TEST_F(PipePeerPolicyTest, OnlyTheOwnUserRootAndTheSessionUserGetIn) {
    const uint32_t nobody = uidOf("nobody");
    struct Case {
        const char* what;
        uint32_t clientUid;
        QString sessionUser;
        uint32_t widenedTo;
        bool admitted;
    } cases[] = {
        {"the session user", nobody, "nobody", 0, true},
        {"nobody logged in", nobody, "", 0, false},
        {"another user than the session's", kUidWithoutUser, "nobody", 0, false},
        {"a uid the server admits besides", kUidWithoutUser, "", kUidWithoutUser, true},
    };
    for (const Case& c : cases) {
        auto sessions = std::make_shared<FakeSessionDirectory>();
        sessions->users[sessions->sessionId] = c.sessionUser;
        const uint32_t widened = c.widenedTo;
        PipeEventRecorder events;
        PipeLogRecorder log;
        PipeServer* serverOf = nullptr;
        PipeServerEvents greeting = events.serverEvents();
        greeting.connected = [&serverOf, record = greeting.connected](int id) {
            record(id);
            serverOf->SendLine(id, "welcome");
        };
        PipeServer server({.pipeName = pipeName(),
                           .events = greeting,
                           .peers = PipePeerPolicy(sessions, [widened](uint32_t uid) { return widened != 0 && uid == widened; }),
                           .log = log.sink()});
        serverOf = &server;
        ASSERT_TRUE(server.listen()) << server.errorText().toStdString();
        socklen_t length = 0;
        const sockaddr_un address = socketAddress(pipeName(), &length);
        EXPECT_EQ(runAs(c.clientUid, [&] { return connectAndReadGreeting(address, length); }), c.admitted ? 0 : 1) << c.what;
        server.stop();
        EXPECT_EQ(PipeEventRecorder::countOf(events.events(), PipeEvent::Kind::Connected, -1), c.admitted ? 1 : 0) << c.what;
        EXPECT_EQ(log.text().contains(QStringLiteral("refused a client of uid %1").arg(c.clientUid)), !c.admitted) << c.what;
    }
    PipeServer own({.pipeName = pipeName()});
    ASSERT_TRUE(own.listen());
    PipeClient sameUser;
    EXPECT_TRUE(sameUser.connect(pipeName(), 1s)) << "the own uid (root here) is always admitted";
}

TEST_F(PipePeerPolicyTest, AClientDoesNotTalkToAServerOfAnotherUser) {
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(QStringLiteral("remotepipeservice"), &length);
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::jthread squatter([&] {
        const int code = runAs(kUidWithoutUser, [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0)
                return 10;
            char byte = 'R';
            if (::write(ready[1], &byte, 1) != 1)
                return 11;
            ::close(release[1]);
            while (::read(release[0], &byte, 1) > 0) {
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    PipeClient client({.log = FLog.sink()});
    EXPECT_FALSE(client.connect(QStringLiteral("remotepipeservice"), 1s));
    EXPECT_TRUE(client.errorText().contains(QStringLiteral("uid %1").arg(kUidWithoutUser))) << client.errorText().toStdString();
    EXPECT_TRUE(FLog.text().contains("[PipeClient.Connect] refused the server")) << FLog.text().toStdString();
    for (int fd : {ready[0], ready[1], release[1]})
        ::close(fd);
    squatter.join();
    ::close(release[0]);
}
