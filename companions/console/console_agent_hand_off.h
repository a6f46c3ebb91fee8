#pragma once
// Each time the signalling link becomes connected the local management-console agent is told who
// this program is and how to reach it. When its service "ZandrexCAsvc" (or the other agent,
// "ZandrexVEZService") is installed and running: ten values in section "CH" of "zrch.ini" in the
// common data folder, then nine of them in the user's configuration store; for "ZandrexCAsvc" one
// call to the agent's web service (console_agent_call.h) so that it reads them. The file is kept
// readable by its owner only: CHLN holds a digest of the host password. Its other sections (the
// identity hand-off "ZOV") stay as they are.
//
// Threads: the status thread; everything it reads is a program-wide value or its own connection.

#include "companions/console/console_agent_call.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class TDBUser;

inline constexpr char kConsoleAgentService[] = "ZandrexCAsvc";
inline constexpr char kVezAgentService[] = "ZandrexVEZService";

// The hand-off values in the order they are written.
struct ConsoleHandOffValues {
    std::vector<std::pair<QString, QString>> ini;    // the ten INI keys, CHPV with four numbers
    std::vector<std::pair<QString, QString>> store;  // the nine configuration keys, CHPV with three

    // From the program-wide values at NowUtc: the identifier, host password, version, signalling
    // server, rebranding; the console permission read through Database (null: the program's).
    static ConsoleHandOffValues current(const QString& ApplicationExeName, const QDateTime& NowUtc, TDBUser* Database);
};

struct ConsoleAgentParts {
    // Whether a service is installed and running; empty: the service manager.
    std::function<bool(const QString& serviceName)> serviceRunning{};
    QString iniPath{};  // empty: GV_ConsoleIniPath
    ConsoleAgentEndpoint endpoint{};
    // Starts the agent's call; empty: StartConsoleAgentCall.
    std::function<void(const ConsoleAgentEndpoint&)> callAgent{};
};

// Steps 6 and 7 of the status thread's refresh: nothing when neither agent runs. Failures are
// logged (always) and never stop the refresh. Database may be null (no configuration values).
void GF_ConsoleAgentHandOff(TDBUser* Database, const QString& ApplicationExeName, const ConsoleAgentParts& Parts = {});
