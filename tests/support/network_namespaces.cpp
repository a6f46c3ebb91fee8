#include "tests/support/network_namespaces.h"

#include "tests/support/finished_child_process.h"

#include <QStandardPaths>
#include <atomic>
#include <unistd.h>

namespace {

QString IpProgram() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return found.isEmpty() ? QStringLiteral("ip") : found;
}

// The suffix of each machine's namespace.
const char* Suffix(NetworkNamespaces::Machine machine) {
    switch (machine) {
    case NetworkNamespaces::Machine::Server: return "srv";
    case NetworkNamespaces::Machine::A: return "a";
    case NetworkNamespaces::Machine::B: return "b";
    }
    return "";
}

}  // namespace

std::optional<std::string> NetworkNamespaces::unavailable() {
    if (::geteuid() != 0)
        return "network namespaces need root (ip netns); this test runs as user " + std::to_string(::geteuid());
    const QString probe = QStringLiteral("zr-probe-%1").arg(::getpid());
    const FinishedChild added = RunChildToEnd(IpProgram(), {"netns", "add", probe}, {.mergeErrors = true});
    if (added.exitCode != 0)
        return "ip netns add failed: " + added.output;
    RunChildToEnd(IpProgram(), {"netns", "del", probe});
    return std::nullopt;
}

NetworkNamespaces::NetworkNamespaces(Layout layout) : FLayout(layout) {
    // Unique per process and per object: tests of other programs may run at once.
    static std::atomic<int> made{0};
    FPrefix = QStringLiteral("zr%1-%2").arg(::getpid()).arg(made++);
    for (const Machine machine : {Machine::Server, Machine::A, Machine::B}) {
        if (!ip({"netns", "add", name(machine)}))
            return;
        FMade.push_back(name(machine));
        if (!inside(name(machine), {"link", "set", "lo", "up"}))
            return;
    }
    if (layout == Layout::Bridge)
        makeBridge();
    else
        makeOnlyThroughServer();
}

NetworkNamespaces::~NetworkNamespaces() {
    // A namespace's links go with it: the other end of each pair, the bridge with its namespace.
    for (auto made = FMade.rbegin(); made != FMade.rend(); ++made)
        RunChildToEnd(IpProgram(), {"netns", "del", *made});
}

QString NetworkNamespaces::name(Machine machine) const { return FPrefix + QLatin1Char('-') + QLatin1String(Suffix(machine)); }

QString NetworkNamespaces::address(Machine machine) const {
    if (machine == Machine::Server)
        return QStringLiteral("10.77.0.1");
    if (FLayout == Layout::Bridge)
        return machine == Machine::A ? QStringLiteral("10.77.0.2") : QStringLiteral("10.77.0.3");
    return machine == Machine::A ? QStringLiteral("10.77.1.2") : QStringLiteral("10.77.2.2");
}

QStringList NetworkNamespaces::runIn(Machine machine) const { return {IpProgram(), "netns", "exec", name(machine)}; }

int NetworkNamespaces::run(Machine machine, const QStringList& command) const {
    return RunChildToEnd(IpProgram(), QStringList{"netns", "exec", name(machine)} + command).exitCode;
}

bool NetworkNamespaces::ip(const QStringList& arguments) {
    if (!FProblem.empty())
        return false;
    const FinishedChild run = RunChildToEnd(IpProgram(), arguments, {.mergeErrors = true});
    if (run.exitCode != 0)
        FProblem = "ip " + arguments.join(QLatin1Char(' ')).toStdString() + ": " + run.output;
    return run.exitCode == 0;
}

bool NetworkNamespaces::inside(const QString& space, const QStringList& arguments) {
    return ip(QStringList{"-n", space} + arguments);
}

void NetworkNamespaces::makeBridge() {
    const QString hub = FPrefix + QStringLiteral("-hub");
    if (!ip({"netns", "add", hub}))
        return;
    FMade.insert(FMade.begin(), hub);
    if (!inside(hub, {"link", "add", "br0", "type", "bridge"}) || !inside(hub, {"link", "set", "br0", "up"}))
        return;
    for (const Machine machine : {Machine::Server, Machine::A, Machine::B}) {
        const QString port = QStringLiteral("to-") + QLatin1String(Suffix(machine));
        if (!inside(hub, {"link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", name(machine)}) ||
            !inside(hub, {"link", "set", port, "master", "br0"}) || !inside(hub, {"link", "set", port, "up"}) ||
            !inside(name(machine), {"addr", "add", address(machine) + "/24", "dev", "eth0"}) ||
            !inside(name(machine), {"link", "set", "eth0", "up"}))
            return;
    }
}

void NetworkNamespaces::makeOnlyThroughServer() {
    const QString server = name(Machine::Server);
    // The server's own address sits on its loopback, reached over either link; the namespace
    // forwards nothing (a new namespace's default), so A's packets never reach B.
    if (!inside(server, {"addr", "add", address(Machine::Server) + "/32", "dev", "lo"}))
        return;
    int network = 1;
    for (const Machine machine : {Machine::A, Machine::B}) {
        const QString subnet = QStringLiteral("10.77.%1.").arg(network++);
        const QString port = QStringLiteral("to-") + QLatin1String(Suffix(machine));
        if (!inside(server, {"link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", name(machine)}) ||
            !inside(server, {"addr", "add", subnet + "1/24", "dev", port}) || !inside(server, {"link", "set", port, "up"}) ||
            !inside(name(machine), {"addr", "add", address(machine) + "/24", "dev", "eth0"}) ||
            !inside(name(machine), {"link", "set", "eth0", "up"}) ||
            !inside(name(machine), {"route", "add", address(Machine::Server) + "/32", "via", subnet + "1"}))
            return;
    }
    ip({"netns", "exec", server, "sysctl", "-qw", "net.ipv4.ip_forward=0"});
}
