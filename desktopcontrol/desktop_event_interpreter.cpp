#include "desktopcontrol/desktop_event_interpreter.h"

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/exception_text.h"
#include "transport/peer_command_json.h"
#include "transport/peer_gate.h"
#include "transport/peer_interface.h"

namespace {

const QString kTextLine = QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: ");
const QString kJsonLine = QStringLiteral("[TTDesktopEvent.DoDesktopEventJSON] ");

std::optional<TMouseButton> MouseButtonNamed(const QString& Name) {
    if (Name == QLatin1String("Left"))
        return TMouseButton::Left;
    if (Name == QLatin1String("Right"))
        return TMouseButton::Right;
    if (Name == QLatin1String("Middle"))
        return TMouseButton::Middle;
    return std::nullopt;
}

}  // namespace

TDesktopEventInterpreter::TDesktopEventInterpreter(TDesktopEventServices Services) : FServices(std::move(Services)) {}

void TDesktopEventInterpreter::Log(const QString& Text, bool Error) {
    if (const auto control = FServices.DeskControl.lock())
        control->WriteLog(Text, Error, false);
}

void TDesktopEventInterpreter::AbandonUnreadable(const QString& cmd, const QString& Reason) {
    ++_counter;
    Log(kTextLine + cmd + QStringLiteral(" EX ") + Reason, false);
}

void TDesktopEventInterpreter::ReleaseHeldKeys() {
    if (FServices.AttachToInputDesktop)
        FServices.AttachToInputDesktop();
    Events().DE_ResetModifiers({.Shift = true, .Ctrl = true, .Alt = true}, false);
    ReleaseSpecialKeys();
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
        Interpret(TDesktopEventFields(cmd), cmd, idPeer);
    } catch (...) {
        Log(kTextLine + cmd + QStringLiteral(" EX ") + CurrentExceptionText(), false);
    }
}

void TDesktopEventInterpreter::Interpret(const TDesktopEventFields& F, const QString& cmd, const QString& idPeer) {
    const QString verb = F.Text(1);
    if (verb == QLatin1String("MouseTrap"))
        return MouseTrap(idPeer);
    if (verb == QLatin1String("Mouse"))
        return Mouse(F, cmd);

    const THostKeyboardLayout host = FServices.HostLayout ? FServices.HostLayout() : THostKeyboardLayout{};
    if (LayoutKeyVerb(F, host))
        return;
    if (verb == QLatin1String("KeySYS"))
        return KeySys(F);
    if (verb == QLatin1String("PipeUp"))
        return Pipe(F, host, false);
    if (verb == QLatin1String("PipeDown"))
        return Pipe(F, host, true);
    if (verb == QLatin1String("Key"))
        return KeyVerb(F, cmd, host);
    if (verb == QLatin1String("RelSpecialKey"))
        return ReleaseSpecialKeys();
    if (verb == QLatin1String("SpecialKey"))
        return SpecialKey(F.Text(2));
    if (verb == QLatin1String("ResetKey"))
        return ResetKey(F);
}

// --- Mouse ---------------------------------------------------------------------------------------

void TDesktopEventInterpreter::Mouse(const TDesktopEventFields& F, const QString& cmd) {
    const auto control = FServices.DeskControl.lock();
    if (!control)
        return;
    const QPoint at = control->TranslateCoordinatesOnActiveMonitor(F.Number(3, 0), F.Number(4, 0));
    const QString sub = F.Text(2);
    if (sub == QLatin1String("Move")) {
        Events().DE_MouseMoveEx(at.x(), at.y(), {.Shift = F.Flag(9), .Ctrl = F.Flag(8), .Alt = F.Flag(7)});
    } else if (sub == QLatin1String("Down") || sub == QLatin1String("Up")) {
        const std::optional<TMouseButton> button = MouseButtonNamed(F.Text(5));
        if (!button)
            return;
        const TModifierKeys modifiers{.Shift = F.Flag(10), .Ctrl = F.Flag(9), .Alt = F.Flag(8)};
        if (sub == QLatin1String("Down"))
            Events().DE_MouseDownEX(*button, at.x(), at.y(), modifiers);
        else
            Events().DE_MouseUpEX(*button, at.x(), at.y(), modifiers);
    } else if (sub == QLatin1String("Wheel")) {
        Events().DE_MouseWheelEx(at.x(), at.y(), F.Number(5, 0));
    } else if (sub == QLatin1String("DBLClick")) {
        Log(QStringLiteral("[TTDesktopEvent.DoDesktopEvent] DE_MouseDblClick_CurrentPos ") + cmd, false);
        Events().DE_MouseDblClick_CurrentPos(at.x(), at.y());
    }
}

void TDesktopEventInterpreter::MouseTrap(const QString& idPeer) {
    const auto control = FServices.DeskControl.lock();
    if (!control)
        return;
    const auto peer = control->GetPeer(idPeer);
    if (!peer)
        return;
    // A drop onto this desktop hands files to it: the controller needs the file right.
    if (PeerGate::Admits(peer.get(), PeerAction::FileManager))
        control->DoOnPeerEvent(idPeer, TPerrEvent::TPE_DropPath);
}

// --- Special keys and resets ---------------------------------------------------------------------

void TDesktopEventInterpreter::SpecialKey(const QString& Sub) {
    if (Sub == QLatin1String("CTRLATLCANC"))
        Events().DE_CtrlAltDel(FServices.ServiceMode && FServices.ServiceMode());
    else if (Sub == QLatin1String("WINTAB"))
        Events().DE_WinTab();
    else if (Sub == QLatin1String("ALTTAB"))
        Events().DE_AltTab();
    else if (Sub == QLatin1String("ShowDesktop"))
        Events().DE_ShowDesktop();
    else if (Sub == QLatin1String("Lock"))
        Events().DE_LockWorkstation();
}

void TDesktopEventInterpreter::ResetKey(const TDesktopEventFields& F) {
    const auto released = [&](int N) { return F.Text(N) == QLatin1String("0"); };
    Events().DE_ResetModifiers({.Shift = released(4), .Ctrl = released(2), .Alt = released(3)}, false);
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
