#include "platform/linux/input_device_guard.h"

#include "platform/linux/x_display_connection.h"
#include "platform/platform_log.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2proto.h>

namespace {

constexpr uint8_t kGetInputFocus = 43;
constexpr int kReplyWaitMs = 5000;

// XIChangeProperty "Device Enabled" = 1 for each device, then a round trip, in the connection's
// (native) byte order.
QByteArray EnableRequests(Display* display, int inputOpcode, const std::vector<int>& deviceIds) {
    const Atom enabled = XInternAtom(display, "Device Enabled", False);
    QByteArray bytes;
    for (const int id : deviceIds) {
        xXIChangePropertyReq request{};
        request.reqType = uint8_t(inputOpcode);
        request.ReqType = X_XIChangeProperty;
        request.length = (sz_xXIChangePropertyReq + 4) / 4;
        request.deviceid = uint16_t(id);
        request.mode = XIPropModeReplace;
        request.format = 8;
        request.property = uint32_t(enabled);
        request.type = XA_INTEGER;
        request.num_items = 1;
        bytes.append(reinterpret_cast<const char*>(&request), sz_xXIChangePropertyReq);
        const char value[4] = {1, 0, 0, 0};
        bytes.append(value, 4);
    }
    const uint16_t length = 1;
    char sync[4] = {char(kGetInputFocus), 0, 0, 0};
    std::memcpy(sync + 2, &length, 2);
    bytes.append(sync, 4);
    return bytes;
}

void CloseAllBut(int a, int b) {
    if (a > b)
        std::swap(a, b);
    // close_range: one system call, safe in the child of a process with threads.
    if (a > 3)
        ::syscall(SYS_close_range, 3u, unsigned(a - 1), 0u);
    if (b > a + 1)
        ::syscall(SYS_close_range, unsigned(a + 1), unsigned(b - 1), 0u);
    ::syscall(SYS_close_range, unsigned(b + 1), ~0u, 0u);
}

// The child: system calls only, and never returns.
[[noreturn]] void RunGuard(int pipeRead, int xSocket, const char* requests, size_t size) {
    ::setsid();  // out of the terminal's process group: a Ctrl+C for the program is not for it
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        ::sigaction(signal, &ignore, nullptr);
    CloseAllBut(pipeRead, xSocket);
    char byte;
    for (;;) {
        const ssize_t n = ::read(pipeRead, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::write(xSocket, requests + sent, size - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(1);
        sent += size_t(n);
    }
    // The server has acted on the requests once the round trip's reply is there.
    char reply[32];
    for (size_t got = 0; got < sizeof reply;) {
        pollfd waiting{xSocket, POLLIN, 0};
        if (::poll(&waiting, 1, kReplyWaitMs) <= 0)
            ::_exit(2);
        const ssize_t n = ::read(xSocket, reply + got, sizeof reply - got);
        if (n <= 0)
            ::_exit(3);
        got += size_t(n);
    }
    ::_exit(0);
}

}  // namespace

InputDeviceGuard::InputDeviceGuard() = default;

InputDeviceGuard::~InputDeviceGuard() { stop(); }

bool InputDeviceGuard::start(const QString& displayName, const std::vector<int>& deviceIds) {
    stop();
    auto connection = std::make_unique<XDisplayConnection>(displayName);
    Display* display = connection->get();
    int opcode = 0, event = 0, error = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
        PlatformLog::write(QStringLiteral("[InputDeviceGuard] no XInput on display \"%1\"; the lock is not guarded")
                               .arg(displayName),
                           true);
        return false;
    }
    const QByteArray requests = EnableRequests(display, opcode, deviceIds);
    XSync(display, False);  // nothing of Xlib's own left in its buffer for the child to follow
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        PlatformLog::write(QStringLiteral("[InputDeviceGuard] pipe failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), true);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        RunGuard(fds[0], ConnectionNumber(display), requests.constData(), size_t(requests.size()));
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        PlatformLog::write(QStringLiteral("[InputDeviceGuard] fork failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), true);
        return false;
    }
    FPid = pid;
    FPipeWrite = fds[1];
    FConnection = std::move(connection);
    return true;
}

void InputDeviceGuard::stop() {
    if (FPid > 0) {
        // Killed before its pipe closes, so it never acts: the caller has put the devices back.
        ::kill(FPid, SIGKILL);
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FPid = -1;
    }
    if (FPipeWrite >= 0) {
        ::close(FPipeWrite);
        FPipeWrite = -1;
    }
    FConnection.reset();
}
