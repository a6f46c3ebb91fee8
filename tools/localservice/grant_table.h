#pragma once
// Which controller may reach which host: a successful where-is-host grants (caller, host). A
// grant lives while the pair talks: every relayed frame of the pair refreshes it, and it lapses
// after an idle lifetime measured on the replaceable clock. It belongs to the host's run and
// password: a new login of the host (it was restarted) or a new password ends every grant
// towards it, so that a controller's "init" after that needs the password checked afresh.
// Confined to the service thread.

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
    // Ends every grant towards `host`.
    void forgetHost(const QString& host);
    void clear() { FGrants.clear(); }

private:
    using Pair = std::pair<QString, QString>;
    bool live(const Pair& pair);

    std::chrono::milliseconds FIdleLifetime;
    std::map<Pair, IClock::TimePoint> FGrants;  // pair -> last use
};
