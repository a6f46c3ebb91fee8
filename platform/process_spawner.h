#pragma once
// Starts the program's child processes. One long-lived thread does every fork and exec: a child
// that asks to die with the program (PR_SET_PDEATHSIG) dies when the thread that forked it ends,
// so a short-lived starting thread would take its children with it. The same thread reaps the
// children it started and keeps their exit codes.

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The identity a child takes before its program runs (only a root process may give another).
struct ChildIdentity {
    uint32_t userId = 0;
    uint32_t groupId = 0;
    std::vector<uint32_t> groups;  // supplementary groups
};

struct ChildStart {
    QString program;                          // path of the executable, run as it is (no search)
    QStringList arguments;                    // after the program itself, which is argv[0]
    std::optional<QStringList> environment;   // NAME=VALUE entries; none: the program's own
    QString workingFolder;                    // empty: the program's
    bool newSession = false;                  // a session of its own, detached from any terminal
    bool dieWithProgram = false;              // killed when the program ends, however it ends
    // Standard input, output and error on /dev/null instead of the program's: a child that
    // outlives the program must not hold its terminal or the pipes its caller reads to the end.
    bool nullStandardStreams = false;
    std::optional<ChildIdentity> identity;    // none: the program's own
};

struct ChildStarted {
    uint32_t processId = 0;  // 0 when nothing started
    uint32_t error = 0;      // Windows-numbered (2 not found, 5 access denied, ...); 0 on success
};

class ProcessSpawner {
public:
    // The program's spawner, its thread started at the first use; null when that thread cannot
    // run (then no child can be started). Any thread.
    static ProcessSpawner* instance();

    // Starts a child and returns once its program runs or failed to; the error tells why the
    // program could not run (not found, access denied, a refused identity or folder). Argument
    // vector and environment are built before the fork: the program is multi-threaded and the
    // child makes only async-signal-safe calls until exec. Any thread.
    virtual ChildStarted start(const ChildStart& start) = 0;
    // The exit code of a child this spawner started (128 + signal when a signal ended it; -1 when
    // someone else collected it first) once it ended; none while it runs or for an id it did not
    // start. Any thread.
    virtual std::optional<int> exitCode(uint32_t processId) const = 0;
    // Waits up to `timeout` of real time for that child to end; its exit code, or none. Any thread.
    virtual std::optional<int> waitForExit(uint32_t processId, std::chrono::milliseconds timeout) const = 0;

protected:
    virtual ~ProcessSpawner() = default;
};
