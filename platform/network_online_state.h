#pragma once
// Whether the machine is on line, as the signalling link and the site check ask before they try
// the network. On Linux: an interface other than loopback is up with an IPv4 address, or the
// routing table holds a default route.

#include <QByteArray>

class INetworkOnlineState {
public:
    virtual ~INetworkOnlineState() = default;
    // Any thread.
    virtual bool isConnected() const = 0;
};

namespace NetworkOnlineState {
// The answer of the installed state (the Linux one unless a test replaced it). Any thread.
bool isConnected();
// Replaces the program's online state; nullptr restores the real one. The caller keeps ownership
// and must restore the real state before destroying its own.
void setOnlineState(INetworkOnlineState* state);
}  // namespace NetworkOnlineState

// True when the text of /proc/net/route lists a usable default route: destination and mask
// 00000000 with the route flagged up (RTF_UP).
bool routeTableHasDefaultRoute(const QByteArray& routeTable);
