#include "tests/support/xvfb_display.h"

#include <grp.h>
#include <pwd.h>
#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Reads the display number Xvfb writes to the pipe once it accepts connections.
int ReadDisplayNumber(int fd) {
    QByteArray text;
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 15000) <= 0)
            return -1;
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return -1;
        text.append(buffer, n);
        if (text.contains('\n'))
            break;
    }
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : -1;
}

// Prints the end of what a server that did not start wrote, so that a failure says why.
void ReportFailedStart(int errors) {
    if (errors < 0)
        return;
    const off_t size = ::lseek(errors, 0, SEEK_END);
    const off_t from = size > 2000 ? size - 2000 : 0;
    QByteArray text(static_cast<int>(size - from), '\0');
    if (::pread(errors, text.data(), text.size(), from) != text.size())
        return;
    std::fprintf(stderr, "Xvfb did not start:\n%s\n", text.constData());
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height, const QString& runAsUser) {
    const passwd* account = runAsUser.isEmpty() ? nullptr : ::getpwnam(runAsUser.toLocal8Bit().constData());
    if (!runAsUser.isEmpty() && account == nullptr)
        return;
    const QByteArray screen = QByteArray::number(width) + "x" + QByteArray::number(height) + "x24";
    // The first try lets Xvfb take the lowest free number. That number can still carry the lock
    // file of a server that is ending (or ended and not yet reaped by its parent, in another test
    // program): Xvfb then gives up instead of moving on, and would pick the same number again,
    // so the later tries name a number of their own, spread by this process's id.
    // A start that failed for want of something on a busy machine gets a moment before the next.
    for (int attempt = 0; attempt < 8 && FNumber < 0; ++attempt) {
        if (attempt > 0)
            ::usleep(std::min(attempt, 4) * 250000);
        const int number = attempt == 0 ? -1 : 200 + (::getpid() * 7 + attempt * 131) % 3000;
        startServer(screen, number, account);
    }
    if (FNumber >= 0)
        FName = QStringLiteral(":%1").arg(FNumber);
}

void XvfbDisplay::startServer(const QByteArray& screen, int number, const passwd* account) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    // Xvfb's own words go to a file nobody else sees, shown only when the start fails.
    const int errors = ::open("/tmp", O_TMPFILE | O_RDWR, 0600);
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    const QByteArray displayText = number >= 0 ? ":" + QByteArray::number(number) : QByteArray();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0)
            ::dup2(devNull, STDOUT_FILENO);
        ::dup2(errors >= 0 ? errors : devNull, STDERR_FILENO);
        if (account && (::setgroups(0, nullptr) != 0 || ::setgid(account->pw_gid) != 0 ||
                        ::setuid(account->pw_uid) != 0))
            ::_exit(126);
        std::vector<const char*> arguments{"Xvfb"};
        if (!displayText.isEmpty())
            arguments.push_back(displayText.constData());
        // No auto-repeat ("-r"): on a loaded machine a key's release can reach the server a second
        // after its press, and the repeats the server would add make typed text differ by timing.
        for (const char* argument : {"-displayfd", fdText.constData(), "-screen", "0", screen.constData(), "-noreset",
                                     "-nolisten", "tcp", "-r", "+extension", "RANDR"})
            arguments.push_back(argument);
        arguments.push_back(nullptr);
        ::execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid > 0) {
        FPid = pid;
        FNumber = ReadDisplayNumber(pipeFds[0]);
        if (FNumber < 0) {
            ReportFailedStart(errors);
            stopServer();
        }
    }
    ::close(pipeFds[0]);
    if (errors >= 0)
        ::close(errors);
}

void XvfbDisplay::kill() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGKILL);
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    holdDisplayNumber();
}

// Another test's server, started with -displayfd, takes the lowest number whose socket it can
// bind, and the killed server's number is free again: the killed display's name would then reach
// that server (the code under test reconnects to a display that comes back). Binding the
// display's abstract socket address keeps servers off the number; as nothing listens there, a
// client's connection to it is refused at once.
void XvfbDisplay::holdDisplayNumber() {
    if (FNumber < 0)
        return;
    FHeldNumber = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FHeldNumber < 0)
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", FNumber);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(FHeldNumber, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(FHeldNumber);
        FHeldNumber = -1;
    }
}

XvfbDisplay::~XvfbDisplay() {
    stopServer();
    if (FHeldNumber >= 0)
        ::close(FHeldNumber);
}

void XvfbDisplay::stopServer() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, &status, 0);
    FPid = -1;
}
