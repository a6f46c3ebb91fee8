// The keyboard verbs of the input grammar: those that compare layout identifiers ("KeySTD",
// "KeySPE", "KeyLNG", "PipeDown", "PipeUp"), the controller's system keys ("KeySYS") and the verb
// "Key" with its sub-verbs, which compares layout display names.

#include "desktopcontrol/desktop_event_interpreter.h"

#include "desktopcontrol/zrtc_desktop_events.h"
#include "foundation/pack_conversions.h"

namespace {

constexpr uint16_t kRightAlt = 165;

bool Is(const QString& Text, const char* Expected) { return Text == QLatin1String(Expected); }

std::optional<TSystemButton> SystemButtonNamed(const QString& Name) {
    if (Is(Name, "SHIFT"))
        return TSystemButton::SYB_SHIFT;
    if (Is(Name, "ALT"))
        return TSystemButton::SYB_ALT;
    if (Is(Name, "CTRL"))
        return TSystemButton::SYB_CTRL;
    if (Is(Name, "WIN"))
        return TSystemButton::SYB_WIN;
    return std::nullopt;
}

// A control character (Enter, Tab, Escape, Backspace, Ctrl with a letter) names the same key on
// every layout; only a character that shows is worth typing as a character.
bool TypesAsCharacter(QChar Character) { return Character.isPrint() || Character.isSurrogate(); }

}  // namespace

// A key-up lets go of what its key-down pressed on the host, whichever way the key-up itself would
// go: a key whose character changed between its press and its release (AltGr or Shift let go of
// first) must not leave the press's key or modifiers down.
void TDesktopEventInterpreter::ByKeyCode(const QString& Sub, int32_t Code) {
    const std::optional<uint16_t> key = DesktopEventKeyCode(Code);
    if (!key)
        return;
    if (Is(Sub, "Down"))
        Events().PressControllerKey(*key, *key);
    else if (Is(Sub, "Up") && !Events().ReleaseControllerKey(*key))
        Events().DE_VKUp(*key);
}

void TDesktopEventInterpreter::ByCharacter(const QString& Sub, int32_t Code, QChar Character) {
    const std::optional<uint16_t> key = DesktopEventKeyCode(Code);
    if (Is(Sub, "Down")) {
        _SpecialKeyTranslation = true;
        if (key)
            Events().PressControllerCharacter(*key, Character);
        else
            Events().DE_CharPress(Character);
    } else if (Is(Sub, "Up")) {
        if (!key || !Events().ReleaseControllerKey(*key))
            Events().DE_CharRelease(Character);
        _SpecialKeyTranslation = false;
    }
}

bool TDesktopEventInterpreter::CharacterRuleHolds(const TDesktopEventFields& F, const THostKeyboardLayout& Host) const {
    const QString layout = F.Text(5);
    const QChar character = F.FirstUnit(4);
    // The controller reports its Shift, Ctrl and Alt either as system keys or as "Key" presses,
    // which the injection remembers.
    TZRTCDesktopEvents& events = *FServices.Events;
    const bool shift = _ShiftDown || events.DE_ShiftState(), ctrl = _CTRLDown || events.DE_CtrlState(),
               alt = _AltDown || events.DE_AltState();
    const bool altAlone = alt && !shift && !ctrl;
    const bool ctrlAlone = ctrl && !shift && !alt;
    return layout != QLatin1String(" ") && character.unicode() != 0 && layout != Host.Id && !IsDigitChar(character) &&
           TypesAsCharacter(character) && !altAlone && !ctrlAlone;
}

// "KeySTD", "KeySPE" and "KeyLNG"; false for any other verb.
bool TDesktopEventInterpreter::LayoutKeyVerb(const TDesktopEventFields& F, const THostKeyboardLayout& Host) {
    const QString verb = F.Text(1), sub = F.Text(2);
    if (Is(verb, "KeySTD")) {
        const int32_t code = F.Number(3, -1);
        if (CharacterRuleHolds(F, Host))
            ByCharacter(sub, code, F.FirstUnit(4));
        else
            ByKeyCode(sub, code);
    } else if (Is(verb, "KeySPE")) {
        const int32_t code = F.Number(3, -1);
        const QChar character = F.RequiredUnit(4);
        if (F.Text(5) == Host.Id || !TypesAsCharacter(character))
            ByKeyCode(sub, code);
        else
            ByCharacter(sub, code, character);
    } else if (Is(verb, "KeyLNG")) {
        if (F.Text(4) == Host.Id)
            ByKeyCode(sub, F.Number(3, -1));
    } else {
        return false;
    }
    return true;
}

void TDesktopEventInterpreter::KeySys(const TDesktopEventFields& F) {
    const QString sub = F.Text(2);
    const bool down = Is(sub, "Down");
    if (!down && !Is(sub, "Up"))
        return;
    const std::optional<uint16_t> key = DesktopEventKeyCode(F.Number(3, -1));
    if (!key)
        return;
    switch (*key) {
    case 16: case 160: case 161: _ShiftDown = down; break;
    case 17: case 162: case 163: _CTRLDown = down; break;
    case 18: case 164: case 165: _AltDown = down; break;
    default: break;
    }
    if (down)
        Events().DE_VKDown(*key);
    else
        Events().DE_VKUp(*key);
}

void TDesktopEventInterpreter::Pipe(const TDesktopEventFields& F, const THostKeyboardLayout& Host, bool Down) {
    const int32_t code = F.Number(2, -1);
    const QString sub = Down ? QStringLiteral("Down") : QStringLiteral("Up");
    if (F.Text(3) == Host.Id)
        ByKeyCode(sub, code);
    else
        ByCharacter(sub, code, QChar(u'|'));
}

// --- The verb "Key" ------------------------------------------------------------------------------

void TDesktopEventInterpreter::KeyVerb(const TDesktopEventFields& F, const QString& cmd, const THostKeyboardLayout& Host) {
    const QString sub = F.Text(2);
    if (Is(sub, "Down") || Is(sub, "Up")) {
        KeyDownOrUp(F, Host, Is(sub, "Down"));
    } else if (Is(sub, "UpEx")) {
        if (const std::optional<uint16_t> key = DesktopEventKeyCode(F.Number(3, -1)))
            Events().DE_KeyUpRaw(*key);
    } else if (Is(sub, "UPSB") || Is(sub, "DWSB")) {
        const std::optional<TSystemButton> button = SystemButtonNamed(F.Text(3));
        if (button && Is(sub, "UPSB"))
            Events().DE_SystemButtonUp(*button);
        else if (button)
            Events().DE_SystemButtonDown(*button);
    } else if (Is(sub, "Press")) {
        const std::optional<uint16_t> key = DesktopEventKeyCode(F.Number(3));
        if (key)
            Events().DE_TypeText(F.Text(4), *key);
    } else if (Is(sub, "PressAC")) {
        const int32_t count = F.Number(3, 0);
        if (count <= 0)
            return;
        // Checked before reading, so that an announced count costs nothing beyond what arrived.
        if (int64_t(F.Count()) < 3 + int64_t(count))
            throw TDesktopEventFieldError("PressAC announces " + std::to_string(count) + " characters, carries " +
                                          std::to_string(std::max(0, F.Count() - 3)));
        QString characters;
        for (int n = 4; n <= 3 + count; ++n)
            characters.append(F.RequiredUnit(n));
        Events().DE_PressAltCode(characters);
    } else if (Is(sub, "PressU") || Is(sub, "PressS")) {
        PressFixed(cmd, Is(sub, "PressU"));
    } else if (Is(sub, "PressUI")) {
        PressKeyScan(F);
    } else if (Is(sub, "WCDown") || Is(sub, "WCup")) {
        const QChar character = F.RequiredUnit(3);
        const std::optional<uint16_t> key = DesktopEventKeyCode(F.Number(4));
        if (!key)
            return;
        if (Is(sub, "WCDown"))
            Events().DE_CharKeyDown(character, *key);
        else
            Events().DE_CharKeyUp(character, *key);
    }
}

void TDesktopEventInterpreter::KeyDownOrUp(const TDesktopEventFields& F, const THostKeyboardLayout& Host, bool Down) {
    const std::optional<uint16_t> key = DesktopEventKeyCode(F.Number(3));
    if (!key)
        return;
    const QString character = F.Text(4);
    const bool sameLayout = F.Has(5) && F.Text(5) == Host.DisplayName;
    // A controller's AltGr only chooses the level of its own layout, whose characters reach a
    // host of another layout as characters; pressed here it would be a right Alt, a stray Alt tap
    // for the host's programs.
    if (*key == kRightAlt && character.isEmpty() && F.Has(5) && !sameLayout)
        return;
    const bool byCode = sameLayout || character.isEmpty();
    if (byCode && Down)
        Events().DE_KeyDown(*key);
    else if (byCode)
        Events().DE_KeyUp(*key);
    else if (Down)
        Events().DE_CharKeyDown(character.at(0), *key);
    else
        Events().DE_CharKeyUp(character.at(0), *key);
}

// "PressU" and "PressS" read fixed places of the message: the character right after
// "|Key|PressU|" (the 13th UTF-16 unit), then the Win, Alt, Ctrl and Shift flags. Any error drops
// the message without a line.
void TDesktopEventInterpreter::PressFixed(const QString& cmd, bool WithFlags) {
    constexpr int kCharacter = 12;
    if (cmd.size() <= kCharacter)
        return;
    const auto flag = [&](int Index) { return WithFlags && Index < cmd.size() && cmd.at(Index) == QLatin1Char('1'); };
    try {
        Events().DE_PressChar(cmd.at(kCharacter),
                              {.Win = flag(13), .Alt = flag(14), .Ctrl = flag(15), .Shift = flag(16)});
    } catch (...) {
    }
}

void TDesktopEventInterpreter::PressKeyScan(const TDesktopEventFields& F) {
    try {
        Events().DE_PressKeyCode(F.Number(3, -1),
                                 {.Win = F.Flag(4), .Alt = F.Flag(5), .Ctrl = F.Flag(6), .Shift = F.Flag(7)});
    } catch (...) {
    }
}
