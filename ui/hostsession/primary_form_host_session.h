#pragma once
// The host side of live sessions as the main window holds it: the connected-controllers list, the
// session component's event handlers, the clipboard relay and the closing of controllers' calls,
// all over the window's own real-time client, session component and viewer links.
//
// Threads: made and destroyed on the main thread; see the parts for their own calls.

#include "foundation/custom_types.h"
#include "ui/hostsession/clipboard_relay.h"
#include "ui/hostsession/connected_controls_list.h"
#include "ui/hostsession/host_session_events.h"
#include "ui/hostsession/host_session_links.h"

#include <functional>
#include <memory>

class IWorkstationLock;

struct PrimaryFormHostSessionParts {
    QScrollArea* connectedList = nullptr;  // required: the home page's list of connected controllers
    IRemoteMainForm* window = nullptr;  // handed to the list's items
    std::shared_ptr<TWebRtcClientVcl> client{};
    std::shared_ptr<TZRTCDesktopControl> control{};
    std::shared_ptr<TViewerList> viewers{};
    // The window's questions (true for Yes); empty: MU_AskConfirm.
    std::function<bool(const QString& title, const QString& text)> ask{};
    std::function<void()> updateDisplaySettings{};
    // Fills a controller's details; empty: the web API's who-is.
    std::function<void(const IControlPCPtr& control)> getControlInfo{};
    // A controller's management words: the silent update, the program's restart, the restart in
    // safe mode; empty: only logged.
    std::function<void()> autoUpdate{};
    std::function<void()> reboot{};
    std::function<void()> rebootPCinSafeMode{};
    std::function<void(int32_t, int32_t, int32_t, int32_t)> showRemotePrinterWindow{};
    std::function<void()> closeRemotePrinterWindow{};
};

class PrimaryFormHostSession {
public:
    explicit PrimaryFormHostSession(PrimaryFormHostSessionParts parts);
    ~PrimaryFormHostSession();
    PrimaryFormHostSession(const PrimaryFormHostSession&) = delete;
    PrimaryFormHostSession& operator=(const PrimaryFormHostSession&) = delete;

    ConnectedControlsList& list() { return *FList; }
    HostSessionEvents& events() { return *FEvents; }
    ClipboardRelay& clipboard() { return FClipboard; }
    const HostSessionLinks& links() const { return FLinks; }

    void DisconnectControl(const QString& id, CT_TReasonsToDisconnect reason);
    void CloseAllConrtolConnection(CT_TReasonsToDisconnect reason);
    // UpdateConnectedControlsState for a controller that left.
    void ControllerLeft(const QString& id);

private:
    HostSessionLinks FLinks;
    std::unique_ptr<IWorkstationLock> FLock;
    std::unique_ptr<ConnectedControlsList> FList;
    ClipboardRelay FClipboard;
    std::unique_ptr<HostSessionEvents> FEvents;  // last: its handlers reach the members above
};
