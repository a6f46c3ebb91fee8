#pragma once
// The program log's lines for a remote session, on both sides of it: who, from where, when it
// started, and how long it lasted and why it ended. One wording for the host and the controller,
// so that the two logs of one session read alike.

#include <QString>
#include <cstdint>

// The peer as the line names it: its grouped identifier, and its computer's name when known.
struct SessionPeer {
    QString role;  // "controller" in a host's log, "host" in a controller's
    QString id;
    QString name;
};

// "[Session] start: controller 123 456 789 (Office PC) from 203.0.113.7, LAN 10.0.0.5"; the
// addresses left out that are not known.
QString SessionStartLine(const SessionPeer& Peer, const QString& Address, const QString& LanAddress);
// "[Session] end: controller 123 456 789 (Office PC) after 0:01:05, ended on this computer".
QString SessionEndLine(const SessionPeer& Peer, int64_t Seconds, const QString& Why);
