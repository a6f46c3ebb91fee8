#include "tests/support/broadcast_capture_namespace.h"

#include "tests/support/finished_child_process.h"
#include "tests/support/network_namespaces.h"

#include <QStandardPaths>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

QString CaptureIpProgram() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return found.isEmpty() ? QStringLiteral("ip") : found;
}

// The frame as IPv4 UDP; nothing for any other frame (IPv6 neighbour traffic, ARP).
std::optional<BroadcastCaptureNamespace::UdpFrame> ReadUdpFrame(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kEthernet = 14;
    if (size < kEthernet + 20 || data[12] != 0x08 || data[13] != 0x00)
        return std::nullopt;
    const unsigned char* ip = data + kEthernet;
    const std::size_t headerLength = std::size_t(ip[0] & 0x0F) * 4;
    if ((ip[0] >> 4) != 4 || ip[9] != 17 || size < kEthernet + headerLength + 8)
        return std::nullopt;
    const unsigned char* udp = ip + headerLength;
    const std::size_t udpLength = std::size_t(udp[4]) << 8 | udp[5];
    if (udpLength < 8 || size < kEthernet + headerLength + udpLength)
        return std::nullopt;
    BroadcastCaptureNamespace::UdpFrame frame;
    frame.destination = QStringLiteral("%1.%2.%3.%4").arg(ip[16]).arg(ip[17]).arg(ip[18]).arg(ip[19]);
    frame.port = quint16(udp[2] << 8 | udp[3]);
    frame.payload = QByteArray(reinterpret_cast<const char*>(udp + 8), qsizetype(udpLength - 8));
    return frame;
}

}  // namespace

std::optional<std::string> BroadcastCaptureNamespace::unavailable() { return NetworkNamespaces::unavailable(); }

BroadcastCaptureNamespace::BroadcastCaptureNamespace() {
    // Unique per process and per object: tests of other programs may run at once.
    static std::atomic<int> made{0};
    FName = QStringLiteral("zrwol%1-%2").arg(::getpid()).arg(made++);
    if (!ip({"netns", "add", FName}))
        return;
    FMade = true;
    if (!ip({"-n", FName, "link", "set", "lo", "up"}) ||
        !ip({"-n", FName, "link", "add", "wol0", "type", "veth", "peer", "name", "wolcap"}) ||
        !ip({"-n", FName, "addr", "add", address() + "/24", "dev", "wol0"}) || !ip({"-n", FName, "link", "set", "wol0", "up"}) ||
        !ip({"-n", FName, "link", "set", "wolcap", "up"}) || !ip({"-n", FName, "route", "add", "default", "dev", "wol0"}))
        return;
    // The capture socket belongs to the namespace it is made in, whichever thread reads it later.
    int opened = -1;
    std::string failed;
    const bool entered = runInside([&] {
        opened = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, htons(ETH_P_ALL));
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = int(::if_nametoindex("wolcap"));
        if (opened < 0 || at.sll_ifindex == 0 || ::bind(opened, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            failed = std::string("capture socket on wolcap: ") + std::strerror(errno);
    });
    FCapture = opened;
    if (!entered)
        FProblem = "could not enter namespace " + FName.toStdString();
    else if (!failed.empty())
        FProblem = failed;
}

BroadcastCaptureNamespace::~BroadcastCaptureNamespace() {
    leaveOnThisThread();
    if (FCapture >= 0)
        ::close(FCapture);
    if (FMade)
        RunChildToEnd(CaptureIpProgram(), {"netns", "del", FName});
}

QStringList BroadcastCaptureNamespace::runIn() const { return {CaptureIpProgram(), "netns", "exec", FName}; }

bool BroadcastCaptureNamespace::runInside(const std::function<void()>& work) const {
    const int space = ::open(("/run/netns/" + FName.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
    if (space < 0)
        return false;
    bool entered = false;
    // Only this thread changes its namespace; it ends with the work.
    std::thread inside([&] {
        entered = ::setns(space, CLONE_NEWNET) == 0;
        if (entered)
            work();
    });
    inside.join();
    ::close(space);
    return entered;
}

bool BroadcastCaptureNamespace::enterOnThisThread() {
    if (FHome >= 0 || !FProblem.empty())
        return false;
    const int space = ::open(("/run/netns/" + FName.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const bool entered = space >= 0 && home >= 0 && ::setns(space, CLONE_NEWNET) == 0;
    if (space >= 0)
        ::close(space);
    if (!entered) {
        if (home >= 0)
            ::close(home);
        return false;
    }
    FHome = home;
    return true;
}

void BroadcastCaptureNamespace::leaveOnThisThread() {
    if (FHome < 0)
        return;
    ::setns(FHome, CLONE_NEWNET);
    ::close(FHome);
    FHome = -1;
}

std::vector<BroadcastCaptureNamespace::UdpFrame> BroadcastCaptureNamespace::udpFrames(std::size_t atLeast,
                                                                                      std::chrono::milliseconds wait) {
    std::vector<UdpFrame> frames;
    if (FCapture < 0)
        return frames;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(FCapture, buffer, sizeof buffer, 0);
        if (got > 0) {
            if (std::optional<UdpFrame> frame = ReadUdpFrame(buffer, std::size_t(got)))
                frames.push_back(std::move(*frame));
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (frames.size() >= atLeast || left.count() <= 0)
            return frames;
        pollfd ready{FCapture, POLLIN, 0};
        ::poll(&ready, 1, int(left.count()));
    }
}

bool BroadcastCaptureNamespace::ip(const QStringList& arguments) {
    const FinishedChild run = RunChildToEnd(CaptureIpProgram(), arguments, {.mergeErrors = true});
    if (run.exitCode != 0)
        FProblem = "ip " + arguments.join(QLatin1Char(' ')).toStdString() + ": " + run.output;
    return run.exitCode == 0;
}
