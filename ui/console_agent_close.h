#pragma once
// The management-console agent hears of the program's close: when its service is installed and
// runs, the console INI file's connection-state key reads "0" from now on, and the agent's web
// service is called once more so that it reads it (the close waits for that call at most a few
// seconds). Failures are logged and the close goes on.
//
// Threads: main thread (the close).

#include "companions/console/console_agent_call.h"

#include <QString>
#include <functional>

struct ConsoleAgentCloseParts {
    static constexpr char kServiceName[] = "ZandrexCAsvc";
    // Whether the agent's service is installed and running; empty: the service manager.
    std::function<bool()> agentRunning{};
    // The console INI file; empty: GV_ConsoleIniPath.
    QString iniPath{};
    ConsoleAgentEndpoint endpoint{.limit = std::chrono::seconds(5)};
};

void TellConsoleAgentOfClose(const ConsoleAgentCloseParts& Parts = {});
