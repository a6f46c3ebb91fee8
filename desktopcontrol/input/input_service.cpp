#include "desktopcontrol/input/input_service.h"

#include "desktopcontrol/desktop_event_thread.h"
#include "desktopcontrol/received_peer_bytes.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/exception_text.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"

InputService::InputService(SessionParts Parts, std::shared_ptr<IInputInjector> Injector, TToDesktop ToDesktop)
    : FParts(Parts), FInjector(std::move(Injector)), FToDesktop(std::move(ToDesktop)) {}

InputService::~InputService() { Close(); }

void InputService::Start(std::weak_ptr<void> Owner) {
    TDesktopEventServices services = TDesktopEventServices::Default();
    services.Owner = std::move(Owner);
    services.Log = [this](const QString& Line, bool Error) { FParts.Log.Write(Line, Error); };
    services.ToDesktop = [this](int32_t X, int32_t Y) -> std::optional<QPoint> {
        return FToDesktop(X, Y);
    };
    services.Peer = [this](const QString& idPeer) { return FParts.Binding.Peer(idPeer); };
    services.FilesDropped = [this](const QString& idPeer) { RaisePeerEvent(idPeer, TPerrEvent::TPE_DropPath); };
    FWorker = std::make_unique<TTDesktopEvent>(std::move(services));
}

void InputService::Close() { FWorker.reset(); }

void InputService::Received(const TPeerRef& Sender, const QByteArray& Data) {
    if (!Sender || Data.isEmpty())
        return;
    FParts.Log.Received("ClientWebRTCReceiveDesktopEvent", Sender, Data.size());
    const QString id = Sender->GetIdPeer();
    // Only a controller this side hosts, and one that may act, drives this desktop: a host's
    // events, and a view-only controller's, go nowhere; the contact still counts.
    if (PeerGate::Admits(Sender.get(), PeerAction::Input)) {
        QString error;
        const std::optional<QString> text = DecodeStrictUtf8(Data, error);
        if (!text) {
            FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveDesktopEvent] Invalid UTF-8: ") + error, true);
            return;
        }
        FLastActing = id;
        if (FWorker)
            FWorker->DoEvent(*text, id, false);
    }
    try {
        FParts.Events.Current()->Raise(control_event::OnPeerEvent{id, TPerrEvent::TPE_DeskEvent});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[ClientWebRTCReceiveDesktopEvent] _OnPeerEvent: ") + CurrentExceptionText(),
                         true);
    }
}

void InputService::TypeText(const QString& Text) {
    if (FWorker)
        FWorker->DoTypeText(Text, FLastActing);
}

void InputService::ReleaseHeldKeys() {
    if (FWorker)
        FWorker->ReleaseHeldKeys();
}

void InputService::RaisePeerEvent(const QString& idPeer, TPerrEvent PeerEvent) {
    try {
        const auto events = FParts.Events.Current();
        if (!events->Handles<control_event::OnPeerEvent>())
            return;
        FInjector->DE_MouseClick(TMouseButton::Left, -1, -1);
        events->Raise(control_event::OnPeerEvent{idPeer, PeerEvent});
    } catch (...) {
        FParts.Log.Write(QStringLiteral("[DoOnPeerEvent] EX ") + CurrentExceptionText(), true);
    }
}
