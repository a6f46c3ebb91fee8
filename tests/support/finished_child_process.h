#pragma once
// Runs a program to its end and collects what it printed: for the tools a test drives once (curl,
// a probe, a helper that answers and leaves). Started with a plain fork and exec, never through
// QProcess, for the reason line_child_process.h gives.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FinishedChild {
    // The exit code; -1 when the program could not be started, died of a signal or ran past the
    // time (it is then killed).
    int exitCode = -1;
    bool timedOut = false;
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error
};

struct ChildRunOptions {
    // Replaces or adds these variables; the rest of the test's environment is passed on.
    std::map<std::string, std::string> environment{};
    std::string input{};  // written to its standard input, which is then closed
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    bool mergeErrors = false;  // standard error goes into `output` as well
    // Called about every 20 ms while the child runs, on the calling thread: for a child that waits
    // for the test's own event loop (an X selection the test's process serves).
    std::function<void()> whileRunning{};
};

// `command`: the program (a path, or a name looked up in PATH), then its arguments.
FinishedChild RunChildToEnd(const std::vector<std::string>& command, const ChildRunOptions& options = {});
// The same with Qt's texts: the program, then its arguments.
FinishedChild RunChildToEnd(const QString& program, const QStringList& arguments, const ChildRunOptions& options = {});
