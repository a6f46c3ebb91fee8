#include "tests/support/finished_child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The path execve is to take: as given when it names a folder, else the first match in PATH.
std::string ProgramPath(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return program;
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> variables;
    for (char** item = environ; *item; ++item) {
        const std::string variable = *item;
        if (!changes.count(variable.substr(0, variable.find('='))))
            variables.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        variables.push_back(name + "=" + value);
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
};

void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A write to a child that has closed its input fails with EPIPE instead of ending the test with
// SIGPIPE: the signal is blocked on this thread for the write and taken back when it was raised.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t count = ::write(fd, data, size);
    if (count < 0 && errno == EPIPE) {
        const timespec now{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return count;
}

// Writes the input and reads both outputs until the child has closed them or the deadline passes;
// false on the deadline.
bool Exchange(int& input, int& output, int& errors, const ChildRunOptions& options, FinishedChild& result) {
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    std::size_t written = 0;
    if (input >= 0)
        fcntl(input, F_SETFL, O_NONBLOCK);
    if (options.input.empty())
        CloseFd(input);
    char buffer[65536];
    while (output >= 0 || errors >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched[3] = {{input, POLLOUT, 0}, {output, POLLIN, 0}, {errors, POLLIN, 0}};
        const long long step = options.whileRunning ? 20 : 1000;
        if (poll(watched, 3, int(std::min<long long>(left.count(), step))) < 0 && errno != EINTR)
            return false;
        if (options.whileRunning)
            options.whileRunning();
        if (input >= 0 && (watched[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = WriteWithoutSigpipe(input, options.input.data() + written, options.input.size() - written);
            if (count > 0)
                written += std::size_t(count);
            if (count < 0 || written == options.input.size())
                CloseFd(input);
        }
        const std::pair<int*, std::string*> readers[] = {{&output, &result.output},
                                                         {&errors, options.mergeErrors ? &result.output : &result.errors}};
        for (int i = 0; i < 2; ++i) {
            if (*readers[i].first < 0 || !(watched[i + 1].revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            const ssize_t count = ::read(*readers[i].first, buffer, sizeof buffer);
            if (count > 0)
                readers[i].second->append(buffer, std::size_t(count));
            else if (count == 0 || errno != EINTR)
                CloseFd(*readers[i].first);
        }
    }
    return true;
}

}  // namespace

FinishedChild RunChildToEnd(const std::vector<std::string>& command, const ChildRunOptions& options) {
    FinishedChild result;
    if (command.empty())
        return result;
    Pipe input, output, errors;
    if (!input.open() || !output.open() || !errors.open())
        return result;
    // Everything the child needs is built before fork: only async-signal-safe calls after it.
    std::vector<std::string> variables = EnvironmentWith(options.environment);
    std::vector<char*> envp = Pointers(variables);
    std::vector<std::string> words = command;
    words[0] = ProgramPath(command[0]);
    std::vector<char*> argv = Pointers(words);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input.read, STDIN_FILENO);
        dup2(output.write, STDOUT_FILENO);
        dup2(options.mergeErrors ? output.write : errors.write, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    CloseFd(input.read);
    CloseFd(output.write);
    CloseFd(errors.write);
    if (pid < 0) {
        CloseFd(input.write);
        CloseFd(output.read);
        CloseFd(errors.read);
        return result;
    }
    result.timedOut = !Exchange(input.write, output.read, errors.read, options, result);
    CloseFd(input.write);
    CloseFd(output.read);
    CloseFd(errors.read);
    if (result.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

FinishedChild RunChildToEnd(const QString& program, const QStringList& arguments, const ChildRunOptions& options) {
    std::vector<std::string> command{program.toStdString()};
    for (const QString& argument : arguments)
        command.push_back(argument.toStdString());
    return RunChildToEnd(command, options);
}
