#pragma once
// The controller's side of a host's screen: what the host reports of its screen, its monitors, its
// display modes, its pointer and its desktop state (shown or not), carried out on the viewer this
// side holds for that host; the host's frames fitted to that viewer; and the request that the
// host's monitors go dark or light; and what the controller asks of the host's desktop beside it (a
// mobile host's buttons, a text typed, a logon, the lock-screen question). The host's own screen (the stream, its monitors) is the screen service's
// (screen/screen_service.h).
//
// Trust: a host does not command this side. Its words reach the service only through the
// controller's router, which hands over only what a peer admitted as a host sent; the pointer image
// is checked here the same way. Every number a host reports is checked before the viewer takes it
// (a monitor count below one, a resolution below 1x1 and a display mode list without one sound
// entry change nothing), and without a viewer for the sender nothing happens at all.
//
// Executor: none of its own, as the host's screen service. Each call runs on its caller's thread:
// a host's word on that peer's dispatch thread, a frame on the client's frame thread (never the
// main thread: the facade hands a frame raised there to a one-shot thread), the viewer's requests
// on theirs. The viewer takes its values on the calling thread and tells its window on the main
// thread, in the order told. The service keeps no state of its own.

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/session/session_parts.h"
#include "transport/protocol/peer_messages.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IPeer;
class IWinViewer;

class ViewerScreenService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;
    using TCursorView = IDesktopControl::TCursorView;

    // What the service needs of the rest of the session, given by its owner.
    struct TWiring {
        // The viewer of a host; null for none.
        std::function<std::shared_ptr<IWinViewer>(const QString& idHost)> Viewer;
    };

    ViewerScreenService(SessionParts Parts, TWiring Wiring);
    ViewerScreenService(const ViewerScreenService&) = delete;
    ViewerScreenService& operator=(const ViewerScreenService&) = delete;

    // --- Frames ---------------------------------------------------------------------------------
    // A frame of the host's screen: the viewer's desktop fitted to its size, the frame copied once
    // under the peer's frame lock, the viewer back to Connected once the first frame of a new
    // monitor is shown. Nothing without a client, the peer, an active viewer, or once the host
    // announced it went away.
    void Frame(const QString& idHost, int32_t Width, int32_t Height);

    // --- The host's words (the controller's router, the peer's dispatch thread) -------------------
    // The host changes its streamed monitor: the viewer changing until the host's screen answer.
    void MonitorChangingTold(const QString& idHost);
    // The host's screen answer ("Screen" only): its monitors, its active one, and the end of a
    // change of monitor.
    void ScreenInfoTold(const QString& idHost, const peer_message::ScreenInfo& Message);
    void ModesTold(const QString& idHost, const peer_message::MonitorModes& Message);
    void MonitorsChangedTold(const QString& idHost, const peer_message::MonitorsChanged& Message);
    void ResolutionTold(const QString& idHost, const peer_message::ResolutionChanged& Message);
    void PointerTold(const QString& idHost, const peer_message::PointerReport& Message);
    // The host's pointer image (its own data channel kind): nothing from a peer that is no host or
    // for a packet without an image; the same image again changes nothing.
    void PointerImageReceived(const TPeerRef& Sender, const QByteArray& Data);

    // --- The same reports handed in by the program --------------------------------------------------
    void ShowCursorView(const QString& idHost, const TCursorView& View);
    // Also the host's desktop state word ("|GUI|", "|NoGUI|").
    void ShowDesktopState(const QString& idHost, bool Shown);
    void ShowModes(const QString& idHost, const std::vector<TZRTCScreenResolution>& Modes);
    void ShowResolution(const QString& idHost, int32_t Width, int32_t Height);

    // --- Requests to the host ---------------------------------------------------------------------
    // "|PowerOFFMon|" or "|PowerONMon|" once on the host's own channel, when the client holds it.
    void RequestMonitorPower(const QString& idHost, bool Off);
    // A mobile host's button: a log line naming the facade's operation for it, then its word
    // (3000 ms); nothing for no peer.
    void PressDeviceButton(const TPeerRef& Host, peer_message::DeviceButton::Button Button);
    // "|CLogin|" + user + "|" + password + "|" to a host the bound client holds.
    void RequestLogin(const QString& idHost, const QString& UserName, const QString& Password);
    // "SimulateInput" with the text and the keyboard layout; false and nothing sent for no text.
    bool RequestTyping(const QString& idHost, const QString& Text, const QString& KeyboardLayout);
    // The lock-screen question ("LogonActive" with Text = Value), only to a peer that takes JSON
    // (else false, nothing sent).
    bool AskLogonState(const QString& idHost, const QString& Value);

private:
    void Log(const QString& Line, bool Error = false) const;
    std::shared_ptr<IWinViewer> ViewerOf(const QString& idHost) const;
    // The display modes of a host's list on the viewer; parts of no mode are logged, an empty
    // list changes nothing.
    void ApplyModes(IWinViewer& Viewer, const QString& List) const;
    // The frame on the viewer, once its peer and its size are known.
    void ShowFrame(const QString& idHost, IWinViewer& Viewer, IPeer& Peer, int32_t Width, int32_t Height) const;
    // The viewer's desktop refitted when the frame's size differs from it.
    void FitDesktop(const QString& idHost, IWinViewer& Viewer, int32_t Width, int32_t Height) const;
    // The desktop state a pointer report carries ("GUI" or "NoGUI"; any other word changes nothing).
    void ApplyDesktopWord(IWinViewer& Viewer, const QString& Word) const;
    void ApplyPointerImage(IWinViewer& Viewer, const QByteArray& Data) const;

    SessionParts FParts;
    const TWiring FWiring;
};

// The viewer's desktop shown or not, written only when it differs: each write moves the viewer's
// status. The host's heartbeat carries the same state (controller_text_session.cpp).
void SetViewerDesktopShown(IWinViewer& Viewer, bool Shown);
