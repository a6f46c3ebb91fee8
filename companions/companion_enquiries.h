#pragma once
// The two messages to the pipe bridge that wait for its answer: the system proxy (PROXYINFO) and
// the folder under the mouse pointer for a dragged file (REQMOTCB). The answers are stored by the pipe
// server's receive thread, which wakes the wait; its limit is measured on the replaceable clock
// from the moment the message was queued. The wait pumps no events, so the caller may be the main
// thread.
// A missing bridge makes both return false at once; a wait that ends without an answer returns
// false and leaves the caller's values unchanged.

#include <QString>
#include <cstdint>
#include <optional>

// PROXYINFO, answered within 1000 ms: true with host and port when the bridge found a proxy
// ("found" "1" with a host); false at once on "found" anything else.
bool GF_GetProxyInfo(QString& host, int32_t& port);

// REQMOTCB "peer", answered within 2000 ms: true with the folder when the bridge named a non-empty
// folder for this peer. An answer for another peer (a late one for an earlier controller) is not
// taken: the wait goes on until the time-out.
bool GF_GetMouseTrap(const QString& peer, QString& DropFolder);

// The pipe server's receipt of a REQMOTCB answer: each value when present. Peer and folder are
// kept as one record, so that a waiter never pairs one answer's peer with another's folder.
// Any thread.
void NoteDropTargetAnswer(const std::optional<QString>& peer, const std::optional<QString>& dropPath);

// The pipe server's receipt of a PROXYINFO answer, once the server's proxy values are stored:
// wakes the enquiry's wait. Any thread.
void NoteProxyInfoAnswer();
