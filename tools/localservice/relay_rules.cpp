#include "tools/localservice/relay_rules.h"

#include <QSet>

namespace {

// Types that carry no connection set-up, so they need no grant.
bool NeedsNoGrant(const QString& type) {
    static const QSet<QString> free = {QStringLiteral("invite"), QStringLiteral("session_invite"),
                                       QStringLiteral("wol"), QStringLiteral("wolok")};
    return free.contains(type);
}

RelayDecision Drop(const char* reason) { return {RelayVerdict::Drop, QString::fromLatin1(reason)}; }

}  // namespace

RelayDecision DecideRelay(const RelayFacts& facts) {
    if (!facts.senderLoggedIn)
        return Drop("sender not logged in");
    if (!facts.fromIsSender)
        return Drop("\"from\" is not the sender");
    if (!facts.publicAddressAccepted)
        return Drop("\"ipaddress_public\" is not the observed address");
    if (facts.type == QStringLiteral("init")) {
        if (!facts.grantFromTo)
            return Drop("no grant for init");
        if (!facts.targetOnline)
            return {RelayVerdict::AnswerIdNotFound, QStringLiteral("target offline")};
        return {RelayVerdict::Forward, {}};
    }
    if (!NeedsNoGrant(facts.type) && !facts.grantEitherWay)
        return Drop("no grant between the pair");
    if (!facts.targetOnline)
        return Drop("target offline");
    return {RelayVerdict::Forward, {}};
}
