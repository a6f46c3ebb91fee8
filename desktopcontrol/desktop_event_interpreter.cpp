#include "desktopcontrol/desktop_event_interpreter.h"

#include "transport/peer_interface.h"
#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/exception_text.h"
#include "transport/peer_command_json.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"

namespace {

const QString kTextLine = QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: ");
const QString kJsonLine = QStringLiteral("[TTDesktopEvent.DoDesktopEventJSON] ");

TMouseButton InterpreterMouseButton(peer_input::MouseButton Button) {
    switch (Button) {
    case peer_input::MouseButton::Right: return TMouseButton::Right;
    case peer_input::MouseButton::Middle: return TMouseButton::Middle;
    case peer_input::MouseButton::Left: break;
    }
    return TMouseButton::Left;
}

TModifierKeys InterpreterMouseModifiers(const peer_input::HeldKeys& Held) {
    return {.Shift = Held.Shift, .Ctrl = Held.Ctrl, .Alt = Held.Alt};
}

}  // namespace

TDesktopEventInterpreter::TDesktopEventInterpreter(TDesktopEventServices Services) : FServices(std::move(Services)) {}

void TDesktopEventInterpreter::Log(const QString& Text, bool Error) {
    if (FServices.Log)
        FServices.Log(Text, Error);
}

void TDesktopEventInterpreter::AbandonUnreadable(const QString& cmd, const QString& Reason) {
    ++_counter;
    Log(kTextLine + PeerTextForLog(cmd) + QStringLiteral(" EX ") + Reason, false);
}

void TDesktopEventInterpreter::ReleaseHeldKeys() {
    if (FServices.AttachToInputDesktop)
        FServices.AttachToInputDesktop();
    Events().DE_ResetModifiers({.Shift = true, .Ctrl = true, .Alt = true}, false);
    ReleaseSpecialKeys();
    Events().EndInjection();
}

void TDesktopEventInterpreter::ReleaseSpecialKeys() {
    Events().DE_ReleaseSpecialKeys();
    // Nothing is held any more; a controller's Alt or Ctrl reported down would keep its letters
    // from being typed as characters.
    _AltDown = false;
    _ShiftDown = false;
    _CTRLDown = false;
    _SpecialKeyTranslation = false;
}

// --- Text messages -------------------------------------------------------------------------------

void TDesktopEventInterpreter::DoDesktopEvent(const QString& cmd, const QString& idPeer) {
    ++_counter;
    try {
        if (FServices.AttachToInputDesktop)
            FServices.AttachToInputDesktop();
        const PeerInputDecoded decoded = DecodePeerInput(cmd);
        if (decoded.Error == PeerInputDecodeError::Malformed) {
            Log(kTextLine + PeerTextForLog(cmd) + QStringLiteral(" EX ") + decoded.Reason, false);
            return;
        }
        if (decoded.ok())
            std::visit([&](const auto& event) { On(event, idPeer); }, *decoded.Event);
    } catch (...) {
        Log(kTextLine + PeerTextForLog(cmd) + QStringLiteral(" EX ") + CurrentExceptionText(), false);
    }
}

// --- Mouse ---------------------------------------------------------------------------------------

std::optional<QPoint> TDesktopEventInterpreter::OnActiveMonitor(int32_t X, int32_t Y) {
    if (!FServices.ToDesktop)
        return std::nullopt;
    return FServices.ToDesktop(X, Y);
}

void TDesktopEventInterpreter::On(const peer_input::MouseMove& E, const QString&) {
    if (const std::optional<QPoint> at = OnActiveMonitor(E.X, E.Y))
        Events().DE_MouseMoveEx(at->x(), at->y(), InterpreterMouseModifiers(E.Held));
}

void TDesktopEventInterpreter::On(const peer_input::MouseButtonEvent& E, const QString&) {
    const std::optional<QPoint> at = OnActiveMonitor(E.X, E.Y);
    if (!at)
        return;
    if (E.Press == peer_input::Direction::Down)
        Events().DE_MouseDownEX(InterpreterMouseButton(E.Button), at->x(), at->y(), InterpreterMouseModifiers(E.Held));
    else
        Events().DE_MouseUpEX(InterpreterMouseButton(E.Button), at->x(), at->y(), InterpreterMouseModifiers(E.Held));
}

void TDesktopEventInterpreter::On(const peer_input::MouseWheel& E, const QString&) {
    if (const std::optional<QPoint> at = OnActiveMonitor(E.X, E.Y))
        Events().DE_MouseWheelEx(at->x(), at->y(), E.Delta);
}

void TDesktopEventInterpreter::On(const peer_input::MouseDoubleClick& E, const QString&) {
    const std::optional<QPoint> at = OnActiveMonitor(0, 0);
    if (!at)
        return;
    Log(QStringLiteral("[TTDesktopEvent.DoDesktopEvent] DE_MouseDblClick_CurrentPos ") + EncodePeerInput(E), false);
    Events().DE_MouseDblClick_CurrentPos(at->x(), at->y());
}

void TDesktopEventInterpreter::On(const peer_input::MouseTrap&, const QString& idPeer) {
    if (!FServices.Peer || !FServices.FilesDropped)
        return;
    const auto peer = FServices.Peer(idPeer);
    if (!peer)
        return;
    // A drop onto this desktop hands files to it: the controller needs the file right.
    if (PeerGate::Admits(peer.get(), PeerAction::FileManager))
        FServices.FilesDropped(idPeer);
}

// --- Special keys and resets ---------------------------------------------------------------------

void TDesktopEventInterpreter::On(const peer_input::SpecialKeyPress& E, const QString&) {
    switch (E.Key) {
    case peer_input::SpecialKey::CtrlAltDel:
        Events().DE_CtrlAltDel(FServices.ServiceMode && FServices.ServiceMode());
        break;
    case peer_input::SpecialKey::WinTab: Events().DE_WinTab(); break;
    case peer_input::SpecialKey::AltTab: Events().DE_AltTab(); break;
    case peer_input::SpecialKey::ShowDesktop: Events().DE_ShowDesktop(); break;
    case peer_input::SpecialKey::Lock: Events().DE_LockWorkstation(); break;
    }
}

void TDesktopEventInterpreter::On(const peer_input::ReleaseSpecialKeys&, const QString&) { ReleaseSpecialKeys(); }

void TDesktopEventInterpreter::On(const peer_input::ReleaseModifiers& E, const QString&) {
    Events().DE_ResetModifiers({.Shift = E.Shift, .Ctrl = E.Ctrl, .Alt = E.Alt}, false);
}

// --- JSON ----------------------------------------------------------------------------------------

void TDesktopEventInterpreter::DoDesktopEventJSON(const QString& cmd) {
    ++_counter;
    try {
        const std::optional<nlohmann::ordered_json> json = JSON_ParseText(cmd);
        if (!json || !json->is_object()) {
            Log(kJsonLine + QStringLiteral("cmdJSon NIL"), true);
            return;
        }
        const auto text = [&](const char* Key) -> std::optional<QString> {
            const auto at = json->find(Key);
            if (at == json->end())
                return std::nullopt;
            return at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString::fromStdString(at->dump());
        };
        const std::optional<QString> command = text("Command");
        if (!command)
            Log(kJsonLine + QStringLiteral("Command not recognized"), true);
        if (!command || command->isEmpty()) {
            Log(kJsonLine + QStringLiteral("cmd void"), true);
            return;
        }
        if (*command != QLatin1String("SimulateInput"))
            return;
        if (const std::optional<QString> value = text("Value"))
            TypeUnicode(*value);
    } catch (...) {
        Log(kJsonLine + QStringLiteral("EX: ") + CurrentExceptionText(), true);
    }
}

void TDesktopEventInterpreter::TypeText(const QString& Text) {
    ++_counter;
    try {
        TypeUnicode(Text);
    } catch (...) {
        Log(kJsonLine + QStringLiteral("EX: ") + CurrentExceptionText(), true);
    }
}

void TDesktopEventInterpreter::TypeUnicode(const QString& Text) {
    if (Text.isEmpty())
        return;
    if (FServices.AttachToInputDesktop)
        FServices.AttachToInputDesktop();
    Events().DE_TypeUnicodeText(Text);
}
