#include "platform/process_spawner.h"

#include "platform/last_error.h"
#include "platform/platform_log.h"

#include <QByteArray>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <linux/close_range.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Everything the child needs, made before the fork: between fork and exec the child may not
// allocate (another thread may have held the allocator's lock at the fork).
struct PreparedChild {
    explicit PreparedChild(const ChildStart& start) : settings(start) {
        program = start.program.toLocal8Bit();
        argumentTexts.push_back(program);
        for (const QString& argument : start.arguments)
            argumentTexts.push_back(argument.toLocal8Bit());
        for (QByteArray& text : argumentTexts)
            argumentPointers.push_back(text.data());
        argumentPointers.push_back(nullptr);
        if (start.environment) {
            for (const QString& entry : *start.environment)
                environmentTexts.push_back(entry.toLocal8Bit());
            for (QByteArray& text : environmentTexts)
                environmentPointers.push_back(text.data());
            environmentPointers.push_back(nullptr);
        }
        workingFolder = start.workingFolder.toLocal8Bit();
        if (start.identity)
            groups.assign(start.identity->groups.begin(), start.identity->groups.end());
    }

    char* const* environment() const {
        return settings.environment ? const_cast<char* const*>(environmentPointers.data()) : environ;
    }

    const ChildStart& settings;
    QByteArray program;
    std::vector<QByteArray> argumentTexts;
    std::vector<char*> argumentPointers;
    std::vector<QByteArray> environmentTexts;
    std::vector<char*> environmentPointers;
    QByteArray workingFolder;
    std::vector<gid_t> groups;
};

// The child between fork and exec: async-signal-safe calls only. A failure is written to the
// status pipe as an errno value; exec closes the pipe on success.
[[noreturn]] void FailChild(int statusPipe) {
    const int error = errno;
    [[maybe_unused]] ssize_t written = ::write(statusPipe, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void RunChild(const PreparedChild& child, pid_t parent, int statusPipe) {
    auto fail = [statusPipe]() { FailChild(statusPipe); };
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (child.settings.newSession && ::setsid() < 0)
        fail();
    if (const auto& identity = child.settings.identity) {
        if (::setgroups(child.groups.size(), child.groups.data()) != 0 || ::setgid(identity->groupId) != 0 ||
            ::setuid(identity->userId) != 0)
            fail();
    }
    // After any change of identity, which clears it; the parent may have ended before this line.
    if (child.settings.dieWithProgram) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            fail();
        if (::getppid() != parent)
            ::_exit(127);
    }
    if (!child.workingFolder.isEmpty() && ::chdir(child.workingFolder.constData()) != 0)
        fail();
    if (child.settings.nullStandardStreams) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
            fail();
        if (null > 2)
            ::close(null);
    }
    // None of the program's descriptors reach the child's program (the status pipe included).
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    ::execve(child.program.constData(), child.argumentPointers.data(), child.environment());
    FailChild(statusPipe);
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class LinuxProcessSpawner final : public ProcessSpawner {
public:
    LinuxProcessSpawner() : FWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (FWake < 0)
            return;
        try {
            FThread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            ::close(FWake);
            FWake = -1;
        }
    }
    // The spawner lives as long as the process: its thread never ends before the program does,
    // since the children that must die with the program are tied to it.
    bool running() const { return FWake >= 0; }

    ChildStarted start(const ChildStart& start) override {
        PreparedChild prepared(start);
        Request request{&prepared, {}};
        std::future<ChildStarted> answer = request.answer.get_future();
        {
            const std::lock_guard guard(FLock);
            FRequests.push_back(&request);
        }
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(FWake, &one, sizeof one);
        return answer.get();
    }

    std::optional<int> exitCode(uint32_t processId) const override {
        const std::lock_guard guard(FLock);
        const auto ended = FEnded.find(pid_t(processId));
        if (ended == FEnded.end())
            return std::nullopt;
        return ended->second;
    }

    std::optional<int> waitForExit(uint32_t processId, std::chrono::milliseconds timeout) const override {
        std::unique_lock guard(FLock);
        FChildEnded.wait_for(guard, timeout, [&] { return FEnded.count(pid_t(processId)) != 0; });
        const auto ended = FEnded.find(pid_t(processId));
        if (ended == FEnded.end())
            return std::nullopt;
        return ended->second;
    }

private:
    struct Request {
        const PreparedChild* child;
        std::promise<ChildStarted> answer;
    };

    void run() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        for (;;) {
            std::vector<pollfd> watched{{FWake, POLLIN, 0}};
            for (const auto& [pid, descriptor] : FRunning)
                watched.push_back({descriptor, POLLIN, 0});
            // Children without a process descriptor are looked at on a short cadence instead.
            const int timeout = FUnwatched.empty() ? -1 : int(kUnwatchedCadence.count());
            if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
                PlatformLog::write(QStringLiteral("[ProcessSpawner.run] poll failed: ") + QString::number(errno), true);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a failing poll is not retried at full speed
                continue;
            }
            for (size_t i = 1; i < watched.size(); ++i) {
                if (watched[i].revents != 0)
                    collect(watched[i].fd);
            }
            collectUnwatched();
            if (watched[0].revents != 0)
                serveRequests();
        }
    }

    void serveRequests() {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t read = ::read(FWake, &count, sizeof count);
        std::deque<Request*> requests;
        {
            const std::lock_guard guard(FLock);
            requests.swap(FRequests);
        }
        for (Request* request : requests)
            request->answer.set_value(fork(*request->child));
    }

    ChildStarted fork(const PreparedChild& child) {
        int status[2];
        if (::pipe2(status, O_CLOEXEC) != 0)
            return {0, LastError::fromErrno(errno)};
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0)
            RunChild(child, parent, status[1]);
        ::close(status[1]);
        if (pid < 0) {
            const int error = errno;
            ::close(status[0]);
            return {0, LastError::fromErrno(error)};
        }
        int childError = 0;
        ssize_t got;
        do {
            got = ::read(status[0], &childError, sizeof childError);
        } while (got < 0 && errno == EINTR);
        ::close(status[0]);
        if (got == ssize_t(sizeof childError)) {
            ::waitpid(pid, nullptr, 0);
            return {0, LastError::fromErrno(childError)};
        }
        {
            // An id used again: what was recorded of its earlier owner no longer holds.
            const std::lock_guard guard(FLock);
            FEnded.erase(pid);
        }
        watch(pid);
        return {uint32_t(pid), 0};
    }

    void watch(pid_t pid) {
        const int descriptor = int(::syscall(SYS_pidfd_open, pid, 0));
        if (descriptor >= 0) {
            ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
            FRunning.emplace(pid, descriptor);
            return;
        }
        // Without a process descriptor the child is looked for on a cadence: this thread stays
        // the only one that collects the children it started, so no exit code is lost.
        PlatformLog::write(QStringLiteral("[ProcessSpawner.watch] pidfd_open failed: ") + QString::number(errno), true);
        FUnwatched.push_back(pid);
    }

    void collectUnwatched() {
        for (auto it = FUnwatched.begin(); it != FUnwatched.end();) {
            int status = 0;
            const pid_t got = ::waitpid(*it, &status, WNOHANG);
            if (got == 0) {
                ++it;
                continue;
            }
            record(*it, got == *it ? ExitCodeOf(status) : -1);
            it = FUnwatched.erase(it);
        }
    }

    void collect(int descriptor) {
        for (auto it = FRunning.begin(); it != FRunning.end(); ++it) {
            if (it->second != descriptor)
                continue;
            int status = 0;
            const pid_t got = ::waitpid(it->first, &status, WNOHANG);
            if (got == 0)
                return;  // not ended yet
            // ECHILD: another owner collected it first; it has ended all the same.
            record(it->first, got == it->first ? ExitCodeOf(status) : -1);
            ::close(descriptor);
            FRunning.erase(it);
            return;
        }
    }

    void record(pid_t pid, int code) {
        {
            const std::lock_guard guard(FLock);
            FEnded[pid] = code;
            FEndedOrder.push_back(pid);
            // The record of ended children stays small; the oldest are forgotten.
            if (FEndedOrder.size() > kEndedKept) {
                FEnded.erase(FEndedOrder.front());
                FEndedOrder.pop_front();
            }
        }
        FChildEnded.notify_all();
    }

    static constexpr size_t kEndedKept = 4096;
    static constexpr std::chrono::milliseconds kUnwatchedCadence{100};

    int FWake = -1;
    // An operating-system thread of its own, outside every task group: a child's parent-death
    // signal follows the thread that forked it, so this thread must live exactly as long as the
    // process; a group would stop and wait for it at the program's end and kill the children early.
    std::thread FThread;
    std::map<pid_t, int> FRunning;  // the spawner thread's own: child -> process descriptor
    std::vector<pid_t> FUnwatched;  // the spawner thread's own: children without a descriptor
    mutable std::mutex FLock;       // guards FRequests, FEnded and FEndedOrder
    mutable std::condition_variable FChildEnded;
    std::deque<Request*> FRequests;
    std::map<pid_t, int> FEnded;
    std::deque<pid_t> FEndedOrder;
};

}  // namespace

ProcessSpawner* ProcessSpawner::instance() {
    // Never destroyed: the thread runs until the process ends (a static destructor joining it
    // would wait for ever, and ending it early would kill the children tied to it).
    static LinuxProcessSpawner* const spawner = new LinuxProcessSpawner;
    return spawner->running() ? spawner : nullptr;
}
