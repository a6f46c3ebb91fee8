#pragma once
// Which controller may reach which host: a successful where-is-host grants (caller, host). A
// grant lives while the pair talks: every relayed frame of the pair refreshes it, and it lapses
// after an idle lifetime measured on the replaceable clock. Confined to the service thread.

#include "platform/clock.h"

#include <QString>
#include <chrono>
#include <map>
#include <utility>

class GrantTable {
public:
    explicit GrantTable(std::chrono::milliseconds idleLifetime) : FIdleLifetime(idleLifetime) {}

    void grant(const QString& caller, const QString& host);
    // Whether `caller` may open a connection to `host` now.
    bool allows(const QString& caller, const QString& host);
    // Whether either of the two holds a grant towards the other.
    bool allowsEitherWay(const QString& first, const QString& second);
    // Refreshes every live grant between the two.
    void touch(const QString& first, const QString& second);
    void clear() { FGrants.clear(); }

private:
    using Pair = std::pair<QString, QString>;
    bool live(const Pair& pair);

    std::chrono::milliseconds FIdleLifetime;
    std::map<Pair, IClock::TimePoint> FGrants;  // pair -> last use
};
