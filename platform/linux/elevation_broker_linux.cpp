#include "platform/elevation_broker.h"

#include "platform/last_error.h"
#include "platform/linux/launcher_spawn.h"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// pkexec's own exit codes when the program never ran.
constexpr int PkexecDismissed = 126;

ElevationResult resultOf(ElevationOutcome outcome, uint32_t code) {
    LastError::set(code);
    return ElevationResult{outcome, code};
}

QByteArray readToEnd(int fd) {
    QByteArray text;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        if (text.size() < 4096)
            text.append(buffer, static_cast<int>(n));
    }
}

class PkexecElevationBroker final : public IElevationBroker {
public:
    ElevationResult launch(const ElevationRequest& request) override {
        return SpawnThroughLauncher({QStringLiteral("pkexec")}, DefaultElevationLauncherPath(), request);
    }
};

}  // namespace

QString DefaultElevationLauncherPath() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
           QStringLiteral("/zandrex-elevation-launcher");
}

ElevationResult SpawnThroughLauncher(const QStringList& commandPrefix, const QString& launcherPath,
                                     const ElevationRequest& request) {
    QList<QByteArray> words;
    for (const QString& word : commandPrefix + QStringList{launcherPath, request.program} + request.arguments)
        words.append(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Standard input is a socket so that a program that ends without reading it cannot raise
    // SIGPIPE here; standard output carries the launcher's report.
    int input[2], report[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return resultOf(ElevationOutcome::Failed, LastError::fromErrno(errno));
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(input[0]);
        ::close(input[1]);
        return resultOf(ElevationOutcome::Failed, LastError::fromErrno(error));
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(input[1]);
    ::close(report[1]);
    if (spawned != 0) {
        ::close(input[0]);
        ::close(report[0]);
        return resultOf(ElevationOutcome::Failed, LastError::fromErrno(spawned));
    }
    const QByteArray said = readToEnd(report[0]).trimmed();
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (said == "launched") {
        if (!request.standardInput.isEmpty())
            ::send(input[0], request.standardInput.constData(), static_cast<size_t>(request.standardInput.size()), MSG_NOSIGNAL);
        ::close(input[0]);
        return resultOf(ElevationOutcome::Launched, LastError::NoError);
    }
    ::close(input[0]);
    if (said.startsWith("failed "))
        return resultOf(ElevationOutcome::Failed, LastError::fromErrno(said.mid(7).toInt()));
    if (WIFEXITED(status) && WEXITSTATUS(status) == PkexecDismissed)
        return resultOf(ElevationOutcome::Dismissed, LastError::Cancelled);
    return resultOf(ElevationOutcome::Failed, LastError::AccessDenied);
}

std::unique_ptr<IElevationBroker> IElevationBroker::create() { return std::make_unique<PkexecElevationBroker>(); }
