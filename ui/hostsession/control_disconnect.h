#pragma once
// Ending controllers' calls from this host: the controller hears the reason as a close code, then
// its call is closed (and its departure follows through the session component). Any thread; the
// sends block for up to their time-out.

#include "foundation/custom_types.h"
#include "ui/hostsession/host_session_links.h"

#include <QString>
#include <functional>

// The close code a controller is sent before its call ends for `reason`; empty for the reasons
// that only renew this side's connection (refresh, server change).
QString ControlCloseCode(CT_TReasonsToDisconnect reason);

inline constexpr int kCloseCodeTimeoutMs = 3000;

// DisconnectControl: the close code (when the reason has one) to a peer the client holds, as text
// with a 3000 ms time-out; for a peer it does not hold, `peerMissing` clears the controller's list
// item and chat room at once. The call is closed in every case, also when the send failed.
void DisconnectControl(const QString& id, CT_TReasonsToDisconnect reason, const HostSessionLinks& links,
                       const std::function<void(const QString& id)>& peerMissing);
// CloseAllConrtolConnection: DisconnectControl for each controller of a registry snapshot, in
// snapshot order.
void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason, const HostSessionLinks& links,
                               const std::function<void(const QString& id)>& peerMissing);
