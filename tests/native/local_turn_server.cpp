#include "tests/native/local_turn_server.h"

#include "tests/support/free_relay_port.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quol_test {

LocalTurnServer::LocalTurnServer() {
    FPort = FreeRelayPort();
    const std::string folder = FFolder.path().toStdString();
    std::vector<std::string> arguments = {
        "/usr/bin/turnserver", "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
        "--listening-port=" + std::to_string(FPort), "--lt-cred-mech",
        std::string("--user=") + UserName + ":" + Password, "--realm=zrtest", "--no-tls", "--no-dtls", "--no-cli",
        // Both peers live on this machine: relaying between loopback addresses must be allowed.
        "--allow-loopback-peers", "--relay-threads=1", "--userdb=" + folder + "/turndb",
        "--pidfile=" + folder + "/turn.pid", "--log-file=stdout", "--simple-log", "--verbose"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string logPath = folder + "/turn.log";
    const int logFile = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FPid = fork();
    if (FPid == 0) {
        dup2(logFile, STDOUT_FILENO);
        dup2(logFile, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(logFile);
    // Ready once every relay server is up.
    for (int step = 0; step < 500; ++step) {
        if (log().find("Total General servers") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

LocalTurnServer::~LocalTurnServer() {
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        for (int step = 0; step < 200; ++step) {
            if (waitpid(FPid, nullptr, WNOHANG) == FPid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

std::string LocalTurnServer::url() const { return "turn:127.0.0.1:" + std::to_string(FPort) + "?transport=udp"; }

std::string LocalTurnServer::log() const {
    std::ifstream file(FFolder.filePath("turn.log").toStdString());
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace quol_test
