#pragma once
// The controllers connected to this host: who is admitted (the registry, controls.h), their signs
// of life and the probe that asks for one, and how they leave: a call closed, every controller
// marked for removal, a removal told to the program. The registry has its own lock; the service
// keeps nothing else, so every operation may run on its caller's thread.
//
// It owns no thread of its own, on purpose: what it raises may wait for the main thread (the
// program's handlers of OnAddControl and OnDeleteControl), so that work runs on the caller's
// thread or on the process's task group, which nobody waits for, never on a thread the session's
// end would have to wait for from the main thread. The periodic probing of silent controllers is
// the main window's watch (watchthreads/), which calls Probe and the session's ReqCloseCall.

#include "desktopcontrol/controls.h"
#include "desktopcontrol/session/session_parts.h"

#include <QString>
#include <functional>

class ControllerService {
public:
    // What a removal needs of the rest of the session, given by its owner.
    struct TWiring {
        // The registry has just become empty through a removal: the stream stops and whatever the
        // controllers held down is released. Runs on the removing thread.
        std::function<void()> LastControllerRemoved;
    };

    ControllerService(SessionParts Parts, TWiring Wiring);
    ControllerService(const ControllerService&) = delete;
    ControllerService& operator=(const ControllerService&) = delete;

    // The registry itself, for those who walk or query it (the cursor feed, the window). Any thread.
    TControls& Registry() { return FRegistry; }

    // Registers (or replaces) the controller on the caller's thread, so that a cursor feed
    // started right after finds it; OnAddControl follows on a thread nobody joins when the
    // registry grew by one. Nothing without a bound client, or for null. Any thread.
    void Admit(const IControlPCPtr& Control);
    // The controller's answer to a probe: alive, its unanswered probes forgotten. An id that is
    // not registered changes nothing. Any thread.
    void SetAlive(const QString& idPeer);
    // The reason the controller's session ends, when it is registered (the first reason holds).
    void SetEndReason(const QString& idPeer, TControlEndReason Reason);
    // The liveness probe ("|ARUAL|") through the guarded send; false when it did not go. Blocks
    // for up to the send's time-out. Any thread.
    bool Probe(const QString& idPeer);

    // --- What the host tells a controller (text commands through the guarded send) --------------
    // Whether this desktop is shown and its shell runs ("|GUI|"/"|NoGUI|" and "Exp"/"NoExp").
    void SendDesktopState(const QString& idPeer);
    // The host's own description ("HostInfo"), logged as sent.
    void SendHostInfo(const QString& idPeer);
    // The controller's rights ("|CORIGHTS|"); false when it did not go.
    bool SendRights(const QString& idPeer, bool OnlyViewing, bool ShareFiles, bool PrivateMode);

    // The call closed by the client, with the last-connection flag when one controller is
    // registered. A controller the client held stays registered, marked disconnected, for the
    // cursor feed to remove; one it did not hold is removed here (Removed). Nothing without a
    // bound client or for an empty id. Not on the main thread: the removal may wait for it.
    void CloseCall(const QString& idPeer);
    // A controller taken out of the registry: when none is left, the wiring's
    // LastControllerRemoved; then OnDeleteControl on the main thread (waited for, then a pause of
    // 50 ms, from any other thread).
    void Removed(const IControlPCPtr& Control);
    // Every registered controller marked disconnected by this computer, from the last to the first;
    // the removal itself is the cursor feed's. Never waits: any thread, the main one included.
    void MarkAllDisconnected();
    // The registry emptied without telling anyone: the session's end.
    void Clear() { FRegistry.Clear(); }

private:
    void RaiseRemoved(const IControlPCPtr& Control);

    SessionParts FParts;
    const TWiring FWiring;
    TControls FRegistry;
};
