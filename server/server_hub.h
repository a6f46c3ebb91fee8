#pragma once
// The server half of the main window, without widgets: it keeps the signalling link for the life
// of the process, logs in on every connection, hands the service's frames to the dispatcher,
// reacts to losses (a lost service leaves sessions running, a lost internet connection ends
// them), and leaves the gateway for a stated reason. What it needs of the window and of the
// viewer pipes goes through the two ports it is given; the window owns the hub.
//
// Threads: made, started and driven on the main thread; the link's events arrive there in order.
// SendToSocketServer, clientState() and terminating() may be used from any thread.

#include "foundation/custom_types.h"
#include "server/remote_main_form.h"
#include "server/server_hub_window.h"
#include "server/signalling_link.h"
#include "server/viewer_links.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TWebRtcClientVcl;
class TZRTCDesktopControl;

struct ServerHubParts {
    IServerHubWindow* window = nullptr;  // required
    IViewerLinks* viewerLinks = nullptr;
    // The real-time client and the session component the window owns; null reads as a native
    // library that did not load, and as no session component.
    std::shared_ptr<TWebRtcClientVcl> rtcClient{};
    std::shared_ptr<TZRTCDesktopControl> desktopControl{};
    // The login frame for a user name ("SYSTEM", or the session's user in multi-user mode);
    // empty when none can be made.
    std::function<QString(const QString& userName)> loginFrame{};
    // The dispatcher of every other frame of the service (ClientMessage).
    std::function<void(const QString& text)> clientMessage{};
    // Whole seconds without user input; empty: GetIdleSeconds.
    std::function<int32_t()> idleSeconds{};
};

class ServerHub final : public IRemoteMainForm, private ISignallingLinkEvents {
public:
    // No user input for this long makes the heartbeat nudge the pointer (with PreventSystemSleep).
    static constexpr int32_t kIdleSecondsBeforeNudge = 50;
    static constexpr std::chrono::milliseconds kReconnectWaitLimit{2000};

    explicit ServerHub(ServerHubParts parts);
    ~ServerHub() override;
    ServerHub(const ServerHub&) = delete;
    ServerHub& operator=(const ServerHub&) = delete;

    // Opens the link, unless the native library did not load (client state DLLProblem, then the
    // link is never opened).
    void StartSocketConnection();
    // Applies the endpoint and network settings to the link and resets its watchdog; false on an
    // exception (logged).
    bool InitializeWebSocketclientConnection();
    // Interval 3 s, count 0; every authorised login answer calls it.
    void ResetWatchdog();
    // Stops an open link, waits up to 2 s for it to close, and starts it again with the current
    // settings.
    void ReconnectToSocketServer();

    void SendToSocketServer(const QString& msg) override;
    bool DisconnectFromGateway(CT_TReasonsToDisconnect reason) override;

    CT_TClientState clientState() const { return FClientState.load(); }
    void setClientState(CT_TClientState state);
    // Set by DisconnectFromGateway when it stops for good.
    bool terminating() const { return FTerminating.load(); }
    bool disconnected() const { return FDisconnected; }
    bool isConnected() const { return FLink->isConnected(); }
    SignallingLinkCounters linkCounters() const { return FLink->counters(); }
    // The socket itself, for the settings the window gives it beyond the endpoint (read
    // time-out, trace).
    SignallingLink& link() { return *FLink; }

private:
    // The socket's events (on the main thread).
    void linkConnected() override { WebSocketConnect(); }
    void linkText(const QString& text) override { WebSocketMessage(text); }
    void linkDisconnected(int closeCode) override { WebSocketDisconnect(closeCode); }
    void linkError(const QString& text) override { WebSocketError(text); }
    void linkOpeningFailed() override;
    void linkBeforeHeartbeat() override { WebSocketBeforeHeartBeat(); }

    void WebSocketConnect();
    void WebSocketMessage(const QString& text);
    void WebSocketDisconnect(int code);
    void WebSocketError(const QString& text);
    void WebSocketBeforeHeartBeat();
    // The internet connection is gone: every controller closed, the real-time client stopped.
    void dropSessionsOffline();
    QString signallingHost() const;

    ServerHubParts FParts;
    ThreadEventQueue FMainThread;  // the link's events wait here; they stop when the hub goes
    std::unique_ptr<SignallingLink> FLink;
    std::atomic<CT_TClientState> FClientState{CT_TClientState::Disconnected};
    std::atomic<bool> FTerminating{false};
    // Main thread only.
    bool FDisconnecting = false;
    // A certificate was refused in the opening under way.
    bool FCertificateRefused = false;
    bool FDisconnected = false;
    // The host of an open viewer that the last "init" went to: the viewer's reconnection, whose
    // "IDNOTFOUND" the viewer is told. Any thread sends.
    std::mutex FReconnectionLock;
    QString FReconnectingHost;
};
