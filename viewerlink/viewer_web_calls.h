#pragma once
// The web-API calls of a viewer link. The relay servers for "HELLO" are waited for without
// running the calling thread's events (the road holds the main thread, so that the host's next
// frames stay queued in the signalling socket and keep their order); the calls of the viewer's
// requests are waited for with the calling thread's events running, so that a link's wait holds
// neither the main thread nor another link.

#include "server/client_rtc_activation.h"
#include "viewerlink/viewer_request_ports.h"

#include <QString>
#include <optional>

// RequestIceServersToServer on a thread of the process's task group, the caller held until it ends (its log lines
// and its empty answer on failure unchanged). Any thread.
IceServerMap RequestIceServersHoldingTheThread();

// oEndStat for the record, waited for; an exception is logged. Any thread.
void DoCloseConnectionStats(const QString& IdStats);

// oControlconnecthost for the host with this computer's values, waited for: the host as the
// answer describes it, or nothing (the failure logged). Any thread.
std::optional<ControlledHost> RequestControlConnectHost(const QString& hostId);
// oGetGroups2, waited for: the answer's JSON text, or nothing (the failure logged). Any thread.
std::optional<QString> RequestAddressBookGroups();
// oSetStats for the session with the link's host, waited for: the record's id, or nothing (the
// failure logged). Any thread.
std::optional<QString> RequestConnectionStats(const QString& linkHostId, const ConnectionStatsReport& report);
