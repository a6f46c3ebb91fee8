#pragma once
// The session's calls: a peer's call handed to the client (a controller admitted and streamed to
// first), the connection states the client reports for them, and, on the controller side, the
// viewers this side holds for its hosts (one per host id), with the closing of a call to a host,
// its reset for a reconnection and the host's announcement that it closes. The controllers' own
// registry and their removal are the controller service's (controllers/controller_service.h).
//
// Executor: none of its own. Each call runs on its caller's thread: a connection state on the
// client's thread that raised it, a closing on the viewer's or the main thread, admission on the
// main thread. The viewer registry has its own lock, held only for the registry itself, never
// while a viewer or the client is called, so a viewer may call back into the session from there.

#include "desktopcontrol/control_pc.h"
#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/session/session_parts.h"
#include "transport/webrtc_types.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class IPeer;
class IWinViewer;

class CallService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    // What a call needs of the rest of the session, given by its owner.
    struct TWiring {
        // A controlling peer registered (controllers/controller_service.h: Admit).
        std::function<void(const IControlPCPtr& Control)> AdmitController;
        // Whether the session streams already, and the start of its stream on that monitor.
        std::function<bool()> InStreaming;
        std::function<void(int32_t ActiveMonitor)> StartStreaming;
    };

    CallService(SessionParts Parts, TWiring Wiring);
    CallService(const CallService&) = delete;
    CallService& operator=(const CallService&) = delete;

    // --- Calls --------------------------------------------------------------------------------
    // A controlling peer registered (before streaming starts, so the cursor feed finds it), the
    // stream started for the first one, then the peer handed to the client; the client's peer, or
    // null (logged "[AddPeer] EX "). Main thread.
    TPeerRef AddPeer(const QString& id, int32_t endpoint, bool isControl, int32_t ActiveMonitor,
                     const TPeerValues& PeerValues, bool ForceCGICapture);
    // A connection state the client reports: the peer's status and OnPeerConnectionStatusChange
    // for a state that changes it, then the viewer's steps (controller side). The client's thread.
    void StatusChanged(const TPeerRef& Sender, TWebrtcState State);

    // --- Viewers of hosts (controller side) ----------------------------------------------------
    // False without a bound client, for null, or when the id has one already.
    bool AddViewer(const QString& id, const std::shared_ptr<IWinViewer>& Viewer);
    // Null without a bound client or for none.
    std::shared_ptr<IWinViewer> Viewer(const QString& id) const;
    int32_t ViewerCount() const;
    // The viewer taken out (the caller owns it); null for none.
    std::shared_ptr<IWinViewer> RemoveViewer(const QString& id);
    // Every viewer dropped, each logged: the session's end.
    void RemoveAllViewers();
    // Every viewer dropped without a word: a new connection of the session.
    void ForgetViewers();

    // --- Closing a call to a host (controller side) --------------------------------------------
    // "|Exec|CCall|" when asked, the call closed, the viewer taken out (the caller owns it); null
    // without a bound client.
    std::shared_ptr<IWinViewer> CloseViewerCall(const QString& id, bool SendCloseMSG);
    // "|Exec|CCall|" when asked and the call closed, the viewer kept for the reconnection; always
    // false.
    bool ResetCallToReconnect(const QString& id, bool SendClosingMSG);
    // The host closes the connection: only logged, the viewer learns it from the host's word.
    void HostClosing(const QString& idPeer);
    // The answer to a host's liveness probe ("|IAMAL|"); false when it did not go.
    bool AnswerContact(const QString& idHost);

private:
    // The viewer steps of a connection state.
    void ApplyStatusToViewer(const TPeerRef& Sender, TWebrtcState State, bool Closing);
    void Log(const QString& Line, bool Error = false) const;

    SessionParts FParts;
    const TWiring FWiring;
    mutable std::mutex FViewersLock;  // guards FViewers
    QHash<QString, std::shared_ptr<IWinViewer>> FViewers;
};
