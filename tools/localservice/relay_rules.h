#pragma once
// Whether a peer message ("msg" "message") goes on to its target. The rules apply in order:
// no client speaks for another, the optional public-address check, then the type's own need.
// A pure function of the facts, so the whole table is testable without sockets.

#include <QString>

enum class RelayVerdict {
    Forward,
    Drop,
    // Only for "init": the bare text "IDNOTFOUND" goes back to the sender. Every other type is
    // dropped silently, since "IDNOTFOUND" fails whatever attempt the receiver is running.
    AnswerIdNotFound,
};

struct RelayFacts {
    bool senderLoggedIn = false;
    bool fromIsSender = false;           // "from" is the sending connection's own identifier
    bool publicAddressAccepted = true;   // true unless the strict check is on and fails
    QString type{};
    bool targetOnline = false;
    bool grantFromTo = false;            // the sender may open a connection to the target
    bool grantEitherWay = false;         // a grant between the two in any direction
};

struct RelayDecision {
    RelayVerdict verdict = RelayVerdict::Drop;
    QString reason{};  // why it was not forwarded, for the journal
};

RelayDecision DecideRelay(const RelayFacts& facts);
