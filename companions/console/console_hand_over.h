#pragma once
// What a console link does at start-up. A first start keeps the first valid link's host and
// password for the main window's automatic connection; a second start finds the running instance
// (as the system account: by the process list; as a user: through the pipe bridge's command
// line), wakes it and hands it every valid link in argument order, so that this process can end.
// Every dropped link is logged (always) with the calling routine's own line.
//
// Threads: the main thread during start-up, before the main window exists.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

enum class ConsoleRoutine { FirstStart, SecondStartAsSystem, SecondStartAsUser };

// What the second-start routines reach outside themselves; each empty member is the program's own.
struct ConsoleHandOverParts {
    // The command-line arguments without the program path; empty: the application's.
    std::optional<QStringList> arguments{};
    // Another instance in this session: its id, -1 when none, -2 when the search failed.
    std::function<int32_t()> findInstance{};
    // The pipe bridge's process id (0: none) and its command line.
    std::function<uint32_t()> bridgePid{};
    std::function<QString(int64_t bridgePid)> bridgeCommandLine{};
    std::function<bool(int64_t pid)> sendWakeUp{};
    std::function<bool(int64_t pid, const QString& id, const QString& password)> sendConnect{};
    int64_t ownPid = 0;  // 0: this process's
};

// The first valid link among the arguments (only the first one that holds a link is looked at):
// sets GV_AutoConnectID, GV_AutoConnectPassword and GV_ConsolePassword.
void CheckCMDFromConsole(const QStringList& Arguments);
bool WakeUpandStartRemoteSessionAsSystem(bool& Failed, const ConsoleHandOverParts& Parts = {});
bool WakeUpandStartRemoteSessionAsUser(bool& Failed, const ConsoleHandOverParts& Parts = {});

