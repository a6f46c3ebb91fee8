#pragma once
// The management-console agent hears of the program's close: when its service is installed and
// runs, the console INI file's connection-state key reads "0" from now on. The agent's own call
// that makes it read the file comes with the console hand-off; until then the file is all it
// gets. Failures are logged and the close goes on.
//
// Threads: main thread (the close).

#include <QString>
#include <functional>

struct ConsoleAgentCloseParts {
    static constexpr char kServiceName[] = "ZandrexCAsvc";
    // Whether the agent's service is installed and running; empty: the service manager.
    std::function<bool()> agentRunning{};
    // The console INI file; empty: GV_ConsoleIniPath.
    QString iniPath{};
};

void TellConsoleAgentOfClose(const ConsoleAgentCloseParts& Parts = {});
