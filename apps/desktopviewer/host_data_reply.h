#pragma once
// The main program's "CONTOHOST" reply: what the web API knows of the host, kept as the viewer's
// `HostPC`, and the session id the end report names. Outside text: whatever is missing or
// malformed reads empty or as its default.

#include "foundation/host_pc.h"

#include <QString>
#include <optional>

class PipeJsonReader;

struct HostDataReply {
    THostPC host;
    QString sessionId;
    int activeMonitor = 0;
    QString macAddress;
};

// Nothing when the message is no "CONTOHOST".
std::optional<HostDataReply> ReadHostDataReply(const PipeJsonReader& message);
