#include "desktopcontrol/controllers/controller_service.h"

#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "foundation/main_thread_call.h"
#include "foundation/session_desktop_tests.h"
#include "platform/clock.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

namespace {

constexpr std::chrono::milliseconds kAfterRemovalPause{50};

// OnAddControl, raised on a thread nobody joins: its handler may wait for the main thread.
class TTHAddControlEvent {
public:
    TTHAddControlEvent(TZRTCDesktopControlEventsPtr Events, IControlPCPtr Control)
        : FEvents(std::move(Events)), FControl(std::move(Control)) {}
    void Execute() const {
        try {
            FEvents->Raise(control_event::OnAddControl{FControl});
        } catch (...) {
            LogCaughtException(QStringLiteral("TTHAddControlEvent.Execute"));
        }
    }

private:
    TZRTCDesktopControlEventsPtr FEvents;
    IControlPCPtr FControl;
};

}  // namespace

ControllerService::ControllerService(SessionParts Parts, TWiring Wiring) : FParts(Parts), FWiring(std::move(Wiring)) {}

void ControllerService::Admit(const IControlPCPtr& Control) {
    if (!FParts.Binding.Client() || !Control)
        return;
    try {
        const int32_t before = FRegistry.Count();
        FRegistry.AddOrReplace(Control);
        const int32_t after = FRegistry.Count();
        const auto events = FParts.Events.Current();
        if (after == before + 1 && events->Handles<control_event::OnAddControl>())
            StartOneShot(TTHAddControlEvent(events, Control));
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[AddControl]: EX") + CurrentExceptionText(), true);
    }
}

void ControllerService::SetAlive(const QString& idPeer) {
    FParts.Log.Guarded("SetControlAlive", [&] {
        IControlPCPtr control;
        if (FRegistry.TryGetControl(idPeer, control))
            control->SetAlive();
    });
}

void ControllerService::SetEndReason(const QString& idPeer, TControlEndReason Reason) {
    IControlPCPtr control;
    if (FRegistry.TryGetControl(idPeer, control))
        control->SetEndReason(Reason);
}

bool ControllerService::Probe(const QString& idPeer) {
    try {
        return FParts.Binding.SendSecured(idPeer, EncodePeerMessage(peer_message::ContactProbe{}));
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[SendContactToControl] EX ") + CurrentExceptionText(), false);
        return false;
    }
}

void ControllerService::SendDesktopState(const QString& idPeer) {
    try {
        bool shellRunning = false;
        const bool desktopShown = IsInteractiveDesktopActive(shellRunning);
        FParts.Binding.SendText("SendGUIStatus", idPeer, GUIStatusMessage(desktopShown, shellRunning), true);
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[SendGUIStatus] EX ") + CurrentExceptionText(), true);
    }
}

void ControllerService::SendHostInfo(const QString& idPeer) {
    const QString text = EncodePeerMessage(peer_message::HostInfoReport{});
    FParts.Log.Write(QStringLiteral("[SendHostInfo] : ") + text, false);
    FParts.Binding.SendText("SendHostInfo", idPeer, text, true);
}

bool ControllerService::SendRights(const QString& idPeer, bool OnlyViewing, bool ShareFiles, bool PrivateMode) {
    try {
        return FParts.Binding.SendSecured(idPeer, RightsMessage(OnlyViewing, ShareFiles, PrivateMode));
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[SendRigthsToControl] :ex ") + CurrentExceptionText(), true);
        return false;
    }
}

void ControllerService::CloseCall(const QString& idPeer) {
    const auto client = FParts.Binding.Client();
    if (!client || idPeer.isEmpty())
        return;
    FParts.Log.Guarded("ReqCloseCall", [&] {
        if (client->CloseCall(idPeer, FRegistry.Count() == 1)) {
            IControlPCPtr control;
            if (FRegistry.TryGetControl(idPeer, control)) {
                control->SetEndReason(TControlEndReason::EndedOnThisComputer);
                control->SetDisconnected(true);
            }
            return;
        }
        FParts.Log.Write(QStringLiteral("[ReqCloseCall] peer not found ") + idPeer, false);
        const IControlPCPtr removed = FRegistry.RemoveById(idPeer);
        FParts.Log.Write(QStringLiteral("[ReqCloseCall] DoOnRemoveControl"), false);
        if (removed) {
            removed->SetEndReason(TControlEndReason::EndedOnThisComputer);
            Removed(removed);
        }
    });
}

void ControllerService::Removed(const IControlPCPtr& Control) {
    FParts.Log.Guarded("DoOnRemoveControl", [&] {
        if (FRegistry.Count() == 0) {
            FParts.Log.Write(QStringLiteral("[DoOnRemoveControl]: StopStreaming "), false);
            if (FWiring.LastControllerRemoved)
                FWiring.LastControllerRemoved();
        }
        if (IsMainThread()) {
            RaiseRemoved(Control);
            return;
        }
        RunOnMainThreadAndWait([&] { RaiseRemoved(Control); });
        Clock::sleepFor(kAfterRemovalPause);
    });
}

void ControllerService::RaiseRemoved(const IControlPCPtr& Control) {
    FParts.Log.Guarded("DoOnRemoveControl",
                       [&] { FParts.Events.Current()->Raise(control_event::OnDeleteControl{Control}); });
}

void ControllerService::MarkAllDisconnected() {
    FParts.Log.Guarded("RemoveAllControls", [&] {
        const std::vector<IControlPCPtr> controls = FRegistry.ToArray();
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            (*it)->SetEndReason(TControlEndReason::EndedOnThisComputer);
            (*it)->SetDisconnected(true);
        }
    });
}
