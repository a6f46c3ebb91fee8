#pragma once
// Short-lived pipe clients to another copy of the program and to the pipe bridge: WAKEUPNEO (show
// yourself), CONNTOHOST (connect to this host) and TERMINATE (end at once) on the instance's pipe
// "clientremotepipeipworks" + its process id; COMMANDLINE on the bridge's pipe "ZRFGPBpipeipworks"
// + its process id, answered with the bridge's command line. Each call makes its own connection
// and closes it before it returns; every line ends in CR LF.
//
// Threads: the calling thread, which each call blocks (the start-up's main thread); the bridge's
// answer arrives on its client's reader thread, which has ended when the call returns.

#include <QString>
#include <chrono>
#include <cstdint>

inline constexpr char kPipeBridgePipePrefix[] = "ZRFGPBpipeipworks";

struct InstancePipeTimeouts {
    static constexpr std::chrono::seconds kInstance{300};
    static constexpr std::chrono::seconds kTerminate{1};
    static constexpr std::chrono::seconds kBridgeConnect{30};
    // How long the bridge's answer is waited for once the request is on its way.
    static constexpr std::chrono::milliseconds kBridgeAnswer{2000};
};

// True when {"command":"WAKEUPNEO","op":"REOPEN"} was written to that instance's pipe.
bool GF_SendWakeUpNeo(int64_t ProcessId);
// True when {"command":"CONNTOHOST","idremote":...,"password":...} was written (the password key
// is there even when empty).
bool GF_SendAutoConnectToHost(int64_t ProcessId, const QString& IdRemote, const QString& Password);
// True when that instance's pipe accepted within 1 s and {"command":"TERMINATE"} was sent; false at
// once for "0" or anything that is not a process id.
bool GF_SendCloseToApp(const QString& ProcessId);
// The bridge's command line, or empty when no whole answer came within about 2 s (or no bridge
// runs there). The answer is read as lines: one that arrives in several pieces is joined first.
// The wait reads the replaceable clock.
QString GF_GetZrfgpbCommandLine(int64_t BridgeProcessId);
