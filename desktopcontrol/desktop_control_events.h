#pragma once
// The session component's events: one small struct per kind, named as the event is named, and one
// table that hands each raised event to the handler registered for its kind. A kind nobody
// registered for is simply not delivered (counted in Undelivered()): the program leaves several
// unhooked on purpose (the host's window never listens to OnStartStreaming, for one).
//
// Tables are built whole, then published read-only: the component replaces its table as a whole
// (EditEvents), and a thread raising an event takes the table current at that moment, so no
// handler is ever read while it is being assigned.
//
// Executor: a handler runs on the thread that raises its event, written beside each kind below.
// Most arrive on worker threads or the client's threads; a handler that touches the user interface
// hands its work to the main thread itself. Raise() lets a handler's exception through to the
// raiser, which logs it the way its own operation does.
//
// Adding an event: its struct here and in TZRTCDesktopControlEvents' list, its raise, and one
// on<Kind>() where a part listens.

#include "desktopcontrol/control_pc.h"
#include "desktopcontrol/desktop_control_types.h"
#include "transport/file_to_print.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

class IPeer;

namespace control_event {

using TPeerRef = std::shared_ptr<IPeer>;

// A controller with a new peer id entered the registry. Always a worker thread of its own.
struct OnAddControl {
    IControlPCPtr ControlConnected;
};
// A controller was removed. Always the main thread (a raiser elsewhere waits for it there).
struct OnDeleteControl {
    IControlPCPtr ControlConnected;
};
// A chat packet; the client's thread that delivered it.
struct OnReceiveChatMessage {
    QString idPeer;
    QString Msg;
};
// A controller's management word ("CAutoUpdate", "CReboot", "CRebPC"); the dispatching thread.
struct OnReceiveCMDAppMessage {
    QString idPeer;
    QString Msg;
};
// The streamed monitor switched; the caller of the switch (main thread or a dispatching thread).
struct OnActiveMonitorChange {
    int32_t ActiveMonitor = 0;
};
// Streaming started or stopped; the caller's thread.
struct OnStartStreaming {
    int32_t ActiveMonitor = 0;
};
struct OnStopStreaming {
    int32_t ActiveMonitor = 0;
};
// A peer's connection status; the client's thread.
struct OnPeerConnectionStatusChange {
    QString id;
    TPeerConnectionStatus State{};
};
// A print job received from the host (controller side): a completed document on the main thread
// (the fetching thread waits for it), the other steps on the dispatching or fetching thread.
struct OnReceiveFileToPrint {
    QString id;
    QString idFile;
    QString TitleDoc;
    TFileToPrintStatus Status{};
    QByteArray fileToPrint;
};
// A print job's progress towards a controller (host side): the thread that sent the offer or the
// chunk; DoOnSendingfileToPrint raises it on the main thread.
struct OnSendingfileToPrint {
    QString id;
    QString idFile;
    TFileToPrintStatus Status{};
    int32_t Progress = 0;
    int32_t ToSend = 0;
    int32_t Sending = 0;
};
// A peer showed life (TPE_Msg, TPE_DeskEvent) or dropped files (TPE_DropPath); the caller's thread.
struct OnPeerEvent {
    QString id;
    TPerrEvent EventType{};
};
// A display mode was applied (or refused); the caller's thread.
struct OnScreenResolutionChange {
    int32_t ActiveMon = 0;
    TZRTCScreenResolution ScreenSetting{};
};
// A peer's clipboard, or its request for ours (Values empty); the caller's thread.
struct OnReceiveClipboard {
    TPeerRef Sender;
    QString ClipbrdFormat;
    QString Values;
};
// The rights a host granted (controller side only); the dispatching thread.
struct OnReceiveRigths {
    TPeerRef Sender;
    bool AllowControl = false;
    bool AllowFileSharing = false;
};

}  // namespace control_event

class TZRTCDesktopControlEvents {
    template <class Kind>
    using THandler = std::function<void(const Kind&)>;
    template <class... Kinds>
    using THandlers = std::tuple<THandler<Kinds>...>;

public:
    TZRTCDesktopControlEvents() = default;
    // A copy carries the handlers and shares the count: an edited table goes on counting for the
    // same component.
    TZRTCDesktopControlEvents(const TZRTCDesktopControlEvents&) = default;
    TZRTCDesktopControlEvents& operator=(const TZRTCDesktopControlEvents&) = default;

    // Handler: callable as handler(const Kind&). Replaces the kind's handler; an empty one unhooks.
    template <class Kind, class Handler>
    TZRTCDesktopControlEvents& on(Handler&& handler) {
        std::get<THandler<Kind>>(FHandlers) = std::forward<Handler>(handler);
        return *this;
    }

    template <class Kind>
    bool Handles() const {
        return bool(std::get<THandler<Kind>>(FHandlers));
    }

    // Runs the handler of the event's kind on the calling thread; false, and counted, when the
    // kind has none.
    template <class Kind>
    bool Raise(const Kind& Event) const {
        const THandler<Kind>& handler = std::get<THandler<Kind>>(FHandlers);
        if (!handler) {
            FUndelivered->fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        handler(Event);
        return true;
    }

    uint64_t Undelivered() const { return FUndelivered->load(std::memory_order_relaxed); }

private:
    THandlers<control_event::OnAddControl, control_event::OnDeleteControl, control_event::OnReceiveChatMessage,
              control_event::OnReceiveCMDAppMessage, control_event::OnActiveMonitorChange,
              control_event::OnStartStreaming, control_event::OnStopStreaming,
              control_event::OnPeerConnectionStatusChange, control_event::OnReceiveFileToPrint,
              control_event::OnSendingfileToPrint, control_event::OnPeerEvent, control_event::OnScreenResolutionChange,
              control_event::OnReceiveClipboard, control_event::OnReceiveRigths>
        FHandlers;
    std::shared_ptr<std::atomic<uint64_t>> FUndelivered = std::make_shared<std::atomic<uint64_t>>(0);
};

using TZRTCDesktopControlEventsPtr = std::shared_ptr<const TZRTCDesktopControlEvents>;
