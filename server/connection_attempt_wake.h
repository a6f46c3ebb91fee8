#pragma once
// Wakes the outgoing connection's thread when something it waits for may have changed, so that
// it sleeps until then instead of looking again every few milliseconds. Whoever writes what the
// attempt waits for calls NotifyConnectionAttempt after the write: the relay (the host's answer,
// its refusal, a viewer that could not take the answer, the peer that spoke last), the signalling
// link (the service's "not found"), and the progress dialog's abort.

#include "platform/clock.h"

#include <functional>

// After a change of GV_NewConnectionParam, GV_LastPeer or the attempt's abort flag. Any thread.
void NotifyConnectionAttempt();

// Blocks the calling thread until `ready` holds (true) or the program's clock reaches `until`
// (false, unless `ready` holds then). `ready` runs on the calling thread outside every lock of
// this file, once at the start and again after each notification.
bool WaitForConnectionAttempt(const std::function<bool()>& ready, IClock::TimePoint until);
