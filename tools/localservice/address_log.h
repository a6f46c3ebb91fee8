#pragma once
// The service's log of what clients did wrong (refused connections, malformed frames, floods),
// written at most once per address per minute of the replaceable clock: a flood costs one line a
// minute, not one per frame. A written line tells how many were held back since the last one.
// Confined to one thread.

#include "tools/localservice/address_rate_limit.h"

#include <QString>
#include <functional>
#include <unordered_map>

class AddressLog {
public:
    using Sink = std::function<void(const QString& line)>;

    // Lines go to `sink`; without one, to the standard error stream (the system journal of a
    // service unit).
    explicit AddressLog(Sink sink = {});

    void note(const QString& address, const QString& what);

private:
    Sink FSink;
    AddressRateLimit FWritten{1};
    std::unordered_map<QString, int> FHeldBack;
};
