// The keyboard events of a controller: those that compare layout identifiers ("KeySTD", "KeySPE",
// "KeyLNG", "PipeDown", "PipeUp"), the controller's system keys ("KeySYS") and the verb "Key" with
// its sub-verbs, which compares layout display names.

#include "desktopcontrol/desktop_event_interpreter.h"

#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/exception_text.h"
#include "foundation/pack_conversions.h"

namespace {

constexpr uint16_t kRightAlt = 165;

// A control character (Enter, Tab, Escape, Backspace, Ctrl with a letter) names the same key on
// every layout; only a character that shows is worth typing as a character.
bool TypesAsCharacter(QChar Character) { return Character.isPrint() || Character.isSurrogate(); }

TSystemButton InjectedSystemButton(peer_input::SystemButton Button) {
    switch (Button) {
    case peer_input::SystemButton::Alt: return TSystemButton::SYB_ALT;
    case peer_input::SystemButton::Ctrl: return TSystemButton::SYB_CTRL;
    case peer_input::SystemButton::Win: return TSystemButton::SYB_WIN;
    case peer_input::SystemButton::Shift: break;
    }
    return TSystemButton::SYB_SHIFT;
}

TPressModifiers PressModifiersOf(const peer_input::HeldKeys& Held) {
    return {.Win = Held.Win, .Alt = Held.Alt, .Ctrl = Held.Ctrl, .Shift = Held.Shift};
}

QChar FirstUnitOf(const QString& Field) { return Field.isEmpty() ? QChar(u'\0') : Field.at(0); }

constexpr bool IsDown(peer_input::Direction Press) { return Press == peer_input::Direction::Down; }

}  // namespace

THostKeyboardLayout TDesktopEventInterpreter::HostLayout() const {
    return FServices.HostLayout ? FServices.HostLayout() : THostKeyboardLayout{};
}

// A key-up lets go of what its key-down pressed on the host, whichever way the key-up itself would
// go: a key whose character changed between its press and its release (AltGr or Shift let go of
// first) must not leave the press's key or modifiers down.
void TDesktopEventInterpreter::ByKeyCode(peer_input::Direction Press, std::optional<uint16_t> Key) {
    if (!Key)
        return;
    if (IsDown(Press))
        Events().PressControllerKey(*Key, *Key);
    else if (!Events().ReleaseControllerKey(*Key))
        Events().DE_VKUp(*Key);
}

void TDesktopEventInterpreter::ByCharacter(peer_input::Direction Press, std::optional<uint16_t> Key, QChar Character) {
    if (IsDown(Press)) {
        _SpecialKeyTranslation = true;
        if (Key)
            Events().PressControllerCharacter(*Key, Character);
        else
            Events().DE_CharPress(Character);
    } else {
        if (!Key || !Events().ReleaseControllerKey(*Key))
            Events().DE_CharRelease(Character);
        _SpecialKeyTranslation = false;
    }
}

bool TDesktopEventInterpreter::CharacterRuleHolds(const QString& Layout, QChar Character,
                                                  const THostKeyboardLayout& Host) const {
    // The controller reports its Shift, Ctrl and Alt either as system keys or as "Key" presses,
    // which the injection remembers.
    TZRTCDesktopEvents& events = *FServices.Events;
    const bool shift = _ShiftDown || events.DE_ShiftState(), ctrl = _CTRLDown || events.DE_CtrlState(),
               alt = _AltDown || events.DE_AltState();
    const bool altAlone = alt && !shift && !ctrl;
    const bool ctrlAlone = ctrl && !shift && !alt;
    return Layout != QLatin1String(" ") && Character.unicode() != 0 && Layout != Host.Id && !IsDigitChar(Character) &&
           TypesAsCharacter(Character) && !altAlone && !ctrlAlone;
}

// --- By layout identifier ------------------------------------------------------------------------

void TDesktopEventInterpreter::On(const peer_input::LayoutLetterKey& E, const QString&) {
    const QChar character = FirstUnitOf(E.Character);
    if (CharacterRuleHolds(E.LayoutId, character, HostLayout()))
        ByCharacter(E.Press, E.Key, character);
    else
        ByKeyCode(E.Press, E.Key);
}

void TDesktopEventInterpreter::On(const peer_input::LayoutSymbolKey& E, const QString&) {
    const QChar character = FirstUnitOf(E.Character);
    if (E.LayoutId == HostLayout().Id || !TypesAsCharacter(character))
        ByKeyCode(E.Press, E.Key);
    else
        ByCharacter(E.Press, E.Key, character);
}

void TDesktopEventInterpreter::On(const peer_input::LayoutCodeKey& E, const QString&) {
    if (E.LayoutId == HostLayout().Id)
        ByKeyCode(E.Press, E.Key);
}

void TDesktopEventInterpreter::On(const peer_input::PipeKey& E, const QString&) {
    if (E.LayoutId == HostLayout().Id)
        ByKeyCode(E.Press, E.Key);
    else
        ByCharacter(E.Press, E.Key, QChar(u'|'));
}

void TDesktopEventInterpreter::On(const peer_input::SystemKey& E, const QString&) {
    const bool down = IsDown(E.Press);
    switch (E.Key) {
    case 16: case 160: case 161: _ShiftDown = down; break;
    case 17: case 162: case 163: _CTRLDown = down; break;
    case 18: case 164: case 165: _AltDown = down; break;
    default: break;
    }
    if (down)
        Events().DE_VKDown(E.Key);
    else
        Events().DE_VKUp(E.Key);
}

// --- The verb "Key" ------------------------------------------------------------------------------

void TDesktopEventInterpreter::On(const peer_input::NamedLayoutKey& E, const QString&) {
    const bool sameLayout = E.LayoutName && *E.LayoutName == HostLayout().DisplayName;
    // A controller's AltGr only chooses the level of its own layout, whose characters reach a
    // host of another layout as characters; pressed here it would be a right Alt, a stray Alt tap
    // for the host's programs.
    if (E.Key == kRightAlt && E.Character.isEmpty() && E.LayoutName && !sameLayout)
        return;
    const bool byCode = sameLayout || E.Character.isEmpty();
    const bool down = IsDown(E.Press);
    if (byCode && down)
        Events().DE_KeyDown(E.Key);
    else if (byCode)
        Events().DE_KeyUp(E.Key);
    else if (down)
        Events().DE_CharKeyDown(E.Character.at(0), E.Key);
    else
        Events().DE_CharKeyUp(E.Character.at(0), E.Key);
}

void TDesktopEventInterpreter::On(const peer_input::KeyUpByCode& E, const QString&) { Events().DE_KeyUpRaw(E.Key); }

void TDesktopEventInterpreter::On(const peer_input::SystemButtonEvent& E, const QString&) {
    if (IsDown(E.Press))
        Events().DE_SystemButtonDown(InjectedSystemButton(E.Button));
    else
        Events().DE_SystemButtonUp(InjectedSystemButton(E.Button));
}

void TDesktopEventInterpreter::On(const peer_input::KeyTextPress& E, const QString&) {
    Events().DE_TypeText(E.Text, E.Key);
}

void TDesktopEventInterpreter::On(const peer_input::AltCodePress& E, const QString&) {
    Events().DE_PressAltCode(E.Characters);
}

// A press that fails is dropped; a peer types on, so each kind of failure is written once.
void TDesktopEventInterpreter::On(const peer_input::CharacterPress& E, const QString&) {
    try {
        Events().DE_PressChar(E.Character, PressModifiersOf(E.Held));
    } catch (...) {
        LogCaughtExceptionOnce(QStringLiteral("TDesktopEventInterpreter.CharacterPress"));
    }
}

void TDesktopEventInterpreter::On(const peer_input::ScanCodePress& E, const QString&) {
    try {
        Events().DE_PressKeyCode(E.ScanCode, PressModifiersOf(E.Held));
    } catch (...) {
        LogCaughtExceptionOnce(QStringLiteral("TDesktopEventInterpreter.ScanCodePress"));
    }
}

void TDesktopEventInterpreter::On(const peer_input::CharacterKey& E, const QString&) {
    if (IsDown(E.Press))
        Events().DE_CharKeyDown(E.Character, E.Key);
    else
        Events().DE_CharKeyUp(E.Character, E.Key);
}
