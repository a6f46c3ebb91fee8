#pragma once
// The main window's answers to the session component's host-side events: a controller's arrival
// (details from the web API when its LAN address is unknown, the wallpaper hidden, the balloon,
// the "CONNECT" row, its list item and chat room) and departure (the "DISCONNECT" row, then the
// list, chat room, wallpaper and balloon of UpdateConnectedControlsState), peer activity, the
// streamed monitor, a controller's chat and management words, and received print jobs.
//
// Threads: made and destroyed on the main thread. Arrival is queued to the main thread, departure
// runs there while the raising thread waits; the other handlers run on the raising thread. The
// handlers bound into a component end with this object: a late event finds nothing to call.
// A resolution change (OnScreenResolutionChange) needs nothing here: the monitor list follows on
// its own.

#include "desktopcontrol/desktop_control_events.h"
#include "mainform/main_form_lifetime.h"
#include "ui/hostsession/connected_controls_list.h"
#include "ui/hostsession/host_session_links.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class MainThreadSyncCalls;
class TDBUser;
class TZRTCDesktopControl;

struct HostSessionEventsParts {
    HostSessionLinks links{};
    ConnectedControlsList* list = nullptr;  // required
    // The user database of the main thread; empty: GV_UserDB.
    std::function<TDBUser*()> userDatabase{};
    // Fills a controller's addresses and names from the web API (GetControlInfo); empty: oWhois.
    std::function<void(const IControlPCPtr& control)> getControlInfo{};
    // UpdateConnectedControlsState for the controller that left.
    std::function<void(const QString& id)> controllerLeft{};
    // The monitors in the program's numbering, and the display settings to the signalling server.
    std::function<std::vector<ZRTCMonitor>()> monitors{};
    std::function<void()> updateDisplaySettings{};
    // The drop folder under the host's cursor to the controller; empty: GF_GetDropPath.
    std::function<void(const QString& id)> dropPath{};
    // The management words: the silent update, the program's restart, the restart in safe mode.
    std::function<void()> autoUpdate{};
    std::function<void()> reboot{};
    std::function<void()> rebootPCinSafeMode{};
    // The remote-printer progress window.
    std::function<void(int32_t MessageType, int32_t Perc, int32_t SendingFileN, int32_t TotalFileToSend)>
        showRemotePrinterWindow{};
    std::function<void()> closeRemotePrinterWindow{};
    // Starts a program detached in a folder; empty: QProcess::startDetached.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)> startProgram{};
    // The clipboard a controller sent (ClipboardRelay::RTCDesktopControlReceiveClipboard).
    std::function<void(const std::shared_ptr<IPeer>& Sender, const QString& ClipbrdFormat, const QString& Values)>
        receiveClipboard{};
};

class HostSessionEvents final : public QObject {
    Q_OBJECT
public:
    explicit HostSessionEvents(HostSessionEventsParts parts, QObject* parent = nullptr);
    ~HostSessionEvents() override;

    // Registers the handlers below in the component's event table (the events of other parts stay).
    void Bind(TZRTCDesktopControl& control);

    void RTCDesktopControlAddControl(const control_event::OnAddControl& E);
    void RTCDesktopControlDeleteControl(const control_event::OnDeleteControl& E);
    void RTCDesktopControlPeerEvent(const control_event::OnPeerEvent& E);
    void RTCDesktopControlActiveMonitorChange(const control_event::OnActiveMonitorChange& E);
    void RTCDesktopControlStopStreaming(const control_event::OnStopStreaming& E);
    void RTCDesktopControlReceiveChatMessage(const control_event::OnReceiveChatMessage& E);
    void RTCDesktopControlReceiveCMDAppMessage(const control_event::OnReceiveCMDAppMessage& E);
    void RTCDesktopControlReceiveFileToPrint(const control_event::OnReceiveFileToPrint& E);
    void RTCDesktopControlSendingfileToPrint(const control_event::OnSendingfileToPrint& E);
    void RTCDesktopControlReceiveClipboard(const control_event::OnReceiveClipboard& E);

private:
    // Runs Work on the main thread later; dropped once this object is gone.
    void Post(std::function<void()> Work);
    Q_INVOKABLE void Drain();
    void Arrived(const IControlPCPtr& control);
    void WriteControlAction(const IControlPC& control, const QString& description);
    void GetControlInfo(const IControlPCPtr& control);
    int32_t ControlsCount() const;
    void ApplyMonitor(int32_t index, const std::vector<ZRTCMonitor>& monitors);

    HostSessionEventsParts FParts;
    std::unique_ptr<MainThreadSyncCalls> FSyncCalls;
    std::mutex FPostedLock;  // guards FPosted
    std::deque<std::function<void()>> FPosted;
    MainFormLifetimeKeeper FLifetime;  // last: ended first, before anything a handler reaches
};
