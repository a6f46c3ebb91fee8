#pragma once
// The controllers' input on this desktop: a controller's input events, checked where they enter
// and carried out one at a time by the desktop event worker (desktop_event_thread.h, its
// executor), the text a controller types, the release of held keys when the last controller goes,
// and the click that finishes a drag of files a controller dropped here.
//
// The worker maps a point of the streamed picture onto this desktop with the function its owner
// hands it (the screen service's ToDesktop), never through the session itself.

#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/input_injector.h"
#include "desktopcontrol/session/session_parts.h"
#include "foundation/guarded_value.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class IPeer;
class TTDesktopEvent;

class InputService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;
    // A point of the streamed picture on this desktop. Any thread.
    using TToDesktop = std::function<QPoint(int32_t X, int32_t Y)>;
    InputService(SessionParts Parts, std::shared_ptr<IInputInjector> Injector, TToDesktop ToDesktop);
    // Close().
    ~InputService();
    InputService(const InputService&) = delete;
    InputService& operator=(const InputService&) = delete;

    // Starts the worker; Owner is held for each event (desktop_event_interpreter.h). Once, by the
    // session's creation.
    void Start(std::weak_ptr<void> Owner);
    // The worker stops after the event it carries out; those still queued are dropped. Any thread
    // but the worker's.
    void Close();

    // A peer's input event, on its dispatch thread: queued only for an admitted controller allowed
    // input and only as valid UTF-8; the contact event is raised in every case.
    void Received(const TPeerRef& Sender, const QByteArray& Data);
    // A controller's typed text, queued behind the input of the controller that acted last.
    void TypeText(const QString& Text);
    // Shift, Ctrl, Alt and the special keys released, behind the queued events.
    void ReleaseHeldKeys();
    // With a handler for OnPeerEvent: one left click where the pointer is, then the event.
    void RaisePeerEvent(const QString& idPeer, TPerrEvent PeerEvent);
    // The controller whose input arrived last.
    QString LastActingController() const { return FLastActing; }

private:
    SessionParts FParts;
    const std::shared_ptr<IInputInjector> FInjector;
    const TToDesktop FToDesktop;
    GuardedValue<QString> FLastActing;
    std::unique_ptr<TTDesktopEvent> FWorker;  // made by Start(), gone with Close()
};
