#pragma once
// A child process the test talks to in lines: commands to its standard input, events from its
// standard output, collected by a reader thread. The destructor closes the child's input, gives it
// a moment to leave, then kills it by its pid and reaps it.
//
// Started with a plain fork and exec, never through QProcess: Qt starts its children with clone()
// sharing the parent's memory until exec (as vfork does), which the thread sanitizer's runtime does
// not follow; the child's intercepted calls in that window corrupt the parent's race-detection
// state, and false reports on locked data follow.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class LineChildProcess {
public:
    // What the `environment` given to the constructor is laid over.
    enum class EnvironmentBase {
        Inherited,  // the test's own environment
        Empty,      // nothing: `environment` is the child's whole environment
    };

    // `onLine` sees each line on the reader thread as it arrives (the two-process harness
    // forwards offers and candidates from there).
    LineChildProcess(const std::string& program, const std::map<std::string, std::string>& environment,
                     std::function<void(const std::string& line)> onLine = nullptr);
    // `command`: the program's path, then its arguments.
    LineChildProcess(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                     std::function<void(const std::string& line)> onLine = nullptr,
                     EnvironmentBase base = EnvironmentBase::Inherited);
    ~LineChildProcess();

    void send(const std::string& line);
    // The first line from `from` on (an index into lines()) that starts with `prefix`; "" on
    // timeout. `from` moves past the line found.
    std::string waitLine(const std::string& prefix, std::size_t& from,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::vector<std::string> lines();
    // Waits up to `wait` for lines past the first `from`, and returns those there are then.
    std::vector<std::string> linesAfter(std::size_t from, std::chrono::milliseconds wait);
    // Lines starting with `prefix`, so far.
    std::vector<std::string> linesStarting(const std::string& prefix);
    // Kills the child at once (SIGKILL), as a crash or a pulled cable would.
    void kill();
    bool killed() const { return FKilled; }
    bool exited();
    // Closes the child's input and waits up to `timeout` for it to leave: its exit code, or -1
    // when it died of a signal or is still running (the destructor then kills it).
    int finish(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Waits up to `timeout` for the child to leave by itself (its input stays open): its exit
    // code, -1 when it died of a signal, nothing when it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Waits up to `timeout` until the child's output has ended (every line read); true when it has.
    bool waitForOutputEnd(std::chrono::milliseconds timeout);
    // SIGTERM, then waitForExit(`timeout`); a child still running then is left to the destructor.
    std::optional<int> terminate(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    int pid() const { return FPid; }

private:
    void readLoop();

    int FPid = -1;
    int FExitCode = -1;
    bool FKilled = false;
    int FInput = -1;
    int FOutput = -1;
    int FStop[2] = {-1, -1};  // closing the write end stops the reader
    std::mutex FWriteLock;
    std::mutex FLock;  // guards FLines
    std::condition_variable FChanged;
    std::vector<std::string> FLines;
    bool FOutputEnded = false;  // guarded by FLock
    std::function<void(const std::string& line)> FOnLine;
    std::thread FReader;
};
