#include "tests/native/network_namespace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quol_test {
namespace {

constexpr const char* Prefix = "zrquoltest-";

// Runs `command` with the shell, its output discarded; true when it exited with 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

}  // namespace

NetworkNamespace::NetworkNamespace() {
    static std::atomic<int> counter{0};
    FName = Prefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
    if (geteuid() != 0) {
        FFailure = "network namespaces need root";
        return;
    }
    if (!run("command -v ip")) {
        FFailure = "no ip command (iproute2)";
        return;
    }
    deleteAbandoned();
    if (!run("ip netns add " + FName)) {
        FFailure = "ip netns add " + FName + " failed (no namespace support here?)";
        return;
    }
    FAdded = true;
    if (!run("ip -n " + FName + " link set lo up")) {
        FFailure = "the loopback interface of " + FName + " does not come up";
        return;
    }
    FCreated = true;
}

NetworkNamespace::~NetworkNamespace() {
    if (FAdded)
        run("ip netns delete " + FName);
}

std::vector<std::string> NetworkNamespace::inside(const std::vector<std::string>& command) const {
    std::vector<std::string> wrapped = {"/usr/sbin/ip", "netns", "exec", FName};
    if (access(wrapped[0].c_str(), X_OK) != 0)
        wrapped[0] = "/sbin/ip";
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    return wrapped;
}

void NetworkNamespace::deleteAbandoned() {
    // "zrquoltest-<pid>-<n> (id: ...)": the pid of the test process that made it.
    const std::string list = output("ip netns list 2>/dev/null");
    std::size_t at = 0;
    while ((at = list.find(Prefix, at)) != std::string::npos) {
        const std::size_t end = list.find_first_of(" \n", at);
        const std::string name = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at += name.size();
        const long pid = std::strtol(name.c_str() + std::string(Prefix).size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            run("ip netns delete " + name);
    }
}

}  // namespace quol_test
