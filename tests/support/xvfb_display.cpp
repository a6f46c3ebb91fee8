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
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height, const QString& runAsUser) {
    const passwd* account = runAsUser.isEmpty() ? nullptr : ::getpwnam(runAsUser.toLocal8Bit().constData());
    if (!runAsUser.isEmpty() && account == nullptr)
        return;
    const uid_t userId = account ? account->pw_uid : 0;
    const gid_t groupId = account ? account->pw_gid : 0;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    const QByteArray screen = QByteArray::number(width) + "x" + QByteArray::number(height) + "x24";
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    FPid = ::fork();
    if (FPid == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        if (account && (::setgroups(0, nullptr) != 0 || ::setgid(groupId) != 0 || ::setuid(userId) != 0))
            ::_exit(126);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.constData(), "-screen", "0", screen.constData(), "-noreset",
                 "-nolisten", "tcp", "+extension", "RANDR", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (FPid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    FNumber = ReadDisplayNumber(pipeFds[0]);
    ::close(pipeFds[0]);
    if (FNumber >= 0)
        FName = QStringLiteral(":%1").arg(FNumber);
}

void XvfbDisplay::kill() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGKILL);
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
}

XvfbDisplay::~XvfbDisplay() {
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(FPid, &status, WNOHANG) == FPid)
            return;
        ::usleep(10000);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, &status, 0);
}
