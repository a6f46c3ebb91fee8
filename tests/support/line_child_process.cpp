#include "tests/support/line_child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

LineChildProcess::LineChildProcess(const std::string& program, const std::map<std::string, std::string>& environment,
                                   std::function<void(const std::string& line)> onLine)
    : LineChildProcess(std::vector<std::string>{program}, environment, std::move(onLine)) {}

LineChildProcess::LineChildProcess(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                                   std::function<void(const std::string& line)> onLine, EnvironmentBase base)
    : FOnLine(std::move(onLine)) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return;
    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> variables;
    for (char** item = environ; base == EnvironmentBase::Inherited && *item; ++item) {
        const std::string variable = *item;
        if (!environment.count(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    FPid = fork();
    if (FPid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    FInput = input[1];
    FOutput = output[0];
    if (pipe2(FStop, O_CLOEXEC) != 0)
        FStop[0] = FStop[1] = -1;
    FReader = std::thread([this] { readLoop(); });
}

LineChildProcess::~LineChildProcess() {
    if (FInput >= 0)
        close(FInput);
    if (FPid > 0) {
        // Give it a moment to leave on its own (its input is closed), then make sure.
        for (int step = 0; step < 200 && !exited(); ++step)
            usleep(10000);
        // exited() forgets the pid once reaped: only a child still running is killed.
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    // A grandchild that inherited the output pipe would keep the reader waiting for an end that
    // never comes: it is told to stop instead.
    if (FStop[1] >= 0)
        close(FStop[1]);
    if (FReader.joinable())
        FReader.join();
    for (int fd : {FOutput, FStop[0]})
        if (fd >= 0)
            close(fd);
}

void LineChildProcess::send(const std::string& line) {
    std::lock_guard guard(FWriteLock);
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(FInput, text.data() + written, text.size() - written);
        if (result <= 0)
            return;
        written += static_cast<std::size_t>(result);
    }
}

void LineChildProcess::readLoop() {
    std::string pending;
    char buffer[65536];
    while (true) {
        pollfd watched[2] = {{FOutput, POLLIN, 0}, {FStop[0], POLLIN, 0}};
        if (poll(watched, FStop[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0)
            break;
        const ssize_t count = read(FOutput, buffer, sizeof buffer);
        if (count <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(count));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (FOnLine)
                FOnLine(line);
            {
                std::lock_guard guard(FLock);
                FLines.push_back(line);
            }
            FChanged.notify_all();
        }
    }
    {
        std::lock_guard guard(FLock);
        FOutputEnded = true;
    }
    FChanged.notify_all();
}

bool LineChildProcess::waitForOutputEnd(std::chrono::milliseconds timeout) {
    std::unique_lock guard(FLock);
    return FChanged.wait_for(guard, timeout, [this] { return FOutputEnded; });
}

std::string LineChildProcess::waitLine(const std::string& prefix, std::size_t& from, std::chrono::milliseconds timeout) {
    std::unique_lock guard(FLock);
    std::string found;
    FChanged.wait_for(guard, timeout, [&] {
        for (; from < FLines.size(); ++from)
            if (FLines[from].rfind(prefix, 0) == 0) {
                found = FLines[from++];
                return true;
            }
        return false;
    });
    return found;
}

std::vector<std::string> LineChildProcess::lines() {
    std::lock_guard guard(FLock);
    return FLines;
}

std::vector<std::string> LineChildProcess::linesAfter(std::size_t from, std::chrono::milliseconds wait) {
    std::unique_lock guard(FLock);
    FChanged.wait_for(guard, wait, [&] { return FLines.size() > from; });
    if (FLines.size() <= from)
        return {};
    return {FLines.begin() + std::ptrdiff_t(from), FLines.end()};
}

std::vector<std::string> LineChildProcess::linesStarting(const std::string& prefix) {
    std::vector<std::string> result;
    for (const auto& line : lines())
        if (line.rfind(prefix, 0) == 0)
            result.push_back(line);
    return result;
}

void LineChildProcess::kill() {
    if (FPid > 0) {
        FKilled = true;
        ::kill(FPid, SIGKILL);
    }
}

int LineChildProcess::finish(std::chrono::milliseconds timeout) {
    {
        // The other helper's reader thread may be writing to this one.
        std::lock_guard guard(FWriteLock);
        if (FInput >= 0)
            close(FInput);
        FInput = -1;
    }
    return waitForExit(timeout).value_or(-1);
}

std::optional<int> LineChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exited() && std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    if (FPid > 0)
        return std::nullopt;
    return FExitCode;
}

std::optional<int> LineChildProcess::terminate(std::chrono::milliseconds timeout) {
    if (FPid > 0)
        ::kill(FPid, SIGTERM);
    return waitForExit(timeout);
}

bool LineChildProcess::exited() {
    if (FPid <= 0)
        return true;
    int status = 0;
    const pid_t result = waitpid(FPid, &status, WNOHANG);
    if (result == FPid) {
        FPid = -1;
        FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }
    return false;
}
