#pragma once
// The two web-API calls of a viewer link, each waited for without running the calling thread's
// events: the relay servers for "HELLO" (the road holds the main thread, so that the host's next
// frames stay queued in the signalling socket and keep their order) and the end of the
// connection's statistics record when the viewer's pipe closes.

#include "server/client_rtc_activation.h"

#include <QString>

// RequestIceServersToServer on a thread of its own, the caller held until it ends (its log lines
// and its empty answer on failure unchanged). Any thread.
IceServerMap RequestIceServersHoldingTheThread();

// oEndStat for the record, waited for; an exception is logged. Any thread.
void DoCloseConnectionStats(const QString& IdStats);
