#include "desktopcontrol/zrtc_desktop_events.h"

#include "desktopcontrol/unicode_text_characters.h"
#include "foundation/exception_text.h"
#include "foundation/program_log.h"
#include "foundation/secure_attention_sequence.h"
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

constexpr uint16_t VK_TAB = 9, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_CAPITAL = 20,
                   VK_D = 68, VK_L = 76, VK_LWIN = 91, VK_RWIN = 92, VK_LMENU = 164;

constexpr auto kAfterModifierRelease = std::chrono::milliseconds(5);
constexpr auto kBeforeUnicodeText = std::chrono::milliseconds(10);

bool IsExtendedKey(uint16_t Key) {
    return (Key >= 33 && Key <= 40) || Key == 45 || Key == 46 || Key == 111 || Key == 163 || Key == 165;
}

bool Excluded(std::initializer_list<uint16_t> Codes, uint16_t Key, bool LeftRightModifiers) {
    return std::find(Codes.begin(), Codes.end(), Key) != Codes.end() ||
           (LeftRightModifiers && Key >= 160 && Key <= 165);
}

// The fallback codes each character operation refuses to send.
bool ExcludedForTypeText(uint16_t Key) { return Excluded({0, 16, 17, 18, 20, 144}, Key, false); }
bool ExcludedForCharKeyUp(uint16_t Key) { return Excluded({16, 17, 18, 20, 91, 92, 144}, Key, true); }
bool ExcludedForCharKeyDown(uint16_t Key) { return Excluded({16, 17, 18, 20, 46, 91, 92, 144}, Key, true); }

bool Needs(int16_t Scan, int16_t Bit) { return (Scan & Bit) != 0; }
bool NeedsAltGr(int16_t Scan) { return Needs(Scan, KeyScanBits::Ctrl) && Needs(Scan, KeyScanBits::Alt); }
// On X the AltGr level is reached with ISO_Level3_Shift alone: the Ctrl + Alt that Windows
// reports for it are not needed (a client would read them as a shortcut).
TModifierKeys NeedsOf(int16_t Scan) {
    const bool altGr = NeedsAltGr(Scan);
    return {.Shift = Needs(Scan, KeyScanBits::Shift), .Ctrl = !altGr && Needs(Scan, KeyScanBits::Ctrl),
            .Alt = !altGr && Needs(Scan, KeyScanBits::Alt)};
}
uint16_t KeyOf(int16_t Scan) { return uint16_t(Scan & 0xFF); }

TInputRecord Down(uint16_t Key) { return TInputRecord::KeyDown(Key); }
TInputRecord Up(uint16_t Key) { return TInputRecord::KeyUp(Key); }

// Down and up of a character's key, with AltGr around them when the character is on that level.
std::vector<TInputRecord> CharacterTap(int16_t Scan) {
    if (!NeedsAltGr(Scan))
        return {Down(KeyOf(Scan)), Up(KeyOf(Scan))};
    return {TInputRecord::LevelThree(false), Down(KeyOf(Scan)), Up(KeyOf(Scan)), TInputRecord::LevelThree(true)};
}

// Shift, Ctrl and Alt in their generic, left and right codes; the families a character's needs
// name.
bool IsShiftKey(uint16_t Key) { return Key == 16 || Key == 160 || Key == 161; }
bool IsCtrlKey(uint16_t Key) { return Key == 17 || Key == 162 || Key == 163; }
bool IsAltKey(uint16_t Key) { return Key == 18 || Key == 164 || Key == 165; }

uint32_t ButtonFlag(TMouseButton Button, bool Down) {
    switch (Button) {
    case TMouseButton::Left: return Down ? MouseFlags::LeftDown : MouseFlags::LeftUp;
    case TMouseButton::Right: return Down ? MouseFlags::RightDown : MouseFlags::RightUp;
    case TMouseButton::Middle: return Down ? MouseFlags::MiddleDown : MouseFlags::MiddleUp;
    }
    return 0;
}

uint16_t SystemButtonKey(TSystemButton Button) {
    switch (Button) {
    case TSystemButton::SYB_SHIFT: return VK_SHIFT;
    case TSystemButton::SYB_ALT: return VK_MENU;
    case TSystemButton::SYB_CTRL: return VK_CONTROL;
    case TSystemButton::SYB_WIN: return VK_RWIN;
    }
    return 0;
}

}  // namespace

TZRTCDesktopEvents::TZRTCDesktopEvents(std::shared_ptr<IInputSynthesis> Synthesis) : FSynthesis(std::move(Synthesis)) {}

std::shared_ptr<TZRTCDesktopEvents> TZRTCDesktopEvents::Shared() {
    static const auto shared = std::make_shared<TZRTCDesktopEvents>(IInputSynthesis::create());
    return shared;
}

std::shared_ptr<IInputInjector> IInputInjector::CreateDefault() { return TZRTCDesktopEvents::Shared(); }

void TZRTCDesktopEvents::Send(const Records& Batch) {
    if (Batch.empty())
        return;
    FInjecting.store(true);
    FSynthesis->SendInput(Batch);
    FInjecting.store(false);
    NoteHeld(Batch);
}

void TZRTCDesktopEvents::NoteHeld(const Records& Batch) {
    for (const TInputRecord& record : Batch) {
        if (record.Kind == TInputRecord::TKind::LevelThree) {
            FLevelThreeHeld = !record.Up;
            continue;
        }
        if (record.Kind != TInputRecord::TKind::Key)
            continue;
        const auto at = std::find(FHeldKeys.begin(), FHeldKeys.end(), record.VirtualKey);
        if (!record.Up && at == FHeldKeys.end())
            FHeldKeys.push_back(record.VirtualKey);
        else if (record.Up && at != FHeldKeys.end())
            FHeldKeys.erase(at);
    }
}

TInputRecord TZRTCDesktopEvents::KeyRecord(uint16_t Key, bool Down) {
    return Down ? TInputRecord::KeyDown(Key, IsExtendedKey(Key)) : TInputRecord::KeyUp(Key, IsExtendedKey(Key));
}

std::atomic<bool>& TZRTCDesktopEvents::RememberedState(uint16_t Key) {
    return Key == VK_SHIFT ? FShiftState : Key == VK_CONTROL ? FCtrlState : FAltState;
}

int16_t TZRTCDesktopEvents::Scan(QChar Character) { return FSynthesis->VkKeyScan(char32_t(Character.unicode())); }

// --- Keys ----------------------------------------------------------------------------------------

void TZRTCDesktopEvents::DE_SendKey(uint16_t Key, bool Down) { Send({KeyRecord(Key, Down)}); }

void TZRTCDesktopEvents::DE_KeyDown(uint16_t Key) {
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) {
        if (RememberedState(Key).exchange(true))
            return;
    }
    DE_SendKey(Key, true);
}

void TZRTCDesktopEvents::DE_KeyUp(uint16_t Key) {
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) {
        if (!RememberedState(Key).exchange(false))
            return;
    }
    DE_SendKey(Key, false);
}

void TZRTCDesktopEvents::DE_KeyUpRaw(uint16_t Key) { Send({Up(Key)}); }

void TZRTCDesktopEvents::DE_SystemButtonDown(TSystemButton Button) { Send({Down(SystemButtonKey(Button))}); }
void TZRTCDesktopEvents::DE_SystemButtonUp(TSystemButton Button) { Send({Up(SystemButtonKey(Button))}); }

void TZRTCDesktopEvents::DE_ApplyModifiers(TModifierKeys Wanted) {
    const struct {
        uint16_t key;
        bool wanted;
    } keys[] = {{VK_SHIFT, Wanted.Shift}, {VK_CONTROL, Wanted.Ctrl}, {VK_MENU, Wanted.Alt}};
    for (const auto& k : keys) {
        if (k.wanted != RememberedState(k.key).load())
            DE_SendKey(k.key, k.wanted);
    }
}

void TZRTCDesktopEvents::DE_RestoreModifiers(TModifierKeys Given) {
    const struct {
        uint16_t key;
        bool given;
    } keys[] = {{VK_MENU, Given.Alt}, {VK_CONTROL, Given.Ctrl}, {VK_SHIFT, Given.Shift}};
    for (const auto& k : keys) {
        const bool remembered = RememberedState(k.key).load();
        if (k.given != remembered)
            DE_SendKey(k.key, remembered);
    }
}

void TZRTCDesktopEvents::DE_ResetModifiers(TModifierKeys Keys, bool CapsLock) {
    const struct {
        uint16_t key;
        bool chosen;
    } keys[] = {{VK_MENU, Keys.Alt}, {VK_CONTROL, Keys.Ctrl}, {VK_SHIFT, Keys.Shift}};
    for (const auto& k : keys) {
        if (!k.chosen)
            continue;
        RememberedState(k.key).store(false);
        DE_SendKey(k.key, false);
    }
    if (CapsLock && FSynthesis->CapsLockOn()) {
        DE_SendKey(VK_CAPITAL, true);
        DE_SendKey(VK_CAPITAL, false);
    }
}

// --- Characters ------------------------------------------------------------------------------------

TZRTCDesktopEvents::Records TZRTCDesktopEvents::PressNeededModifiers(int16_t Scan) {
    const TModifierKeys needs = NeedsOf(Scan);
    const bool altGr = NeedsAltGr(Scan);
    const auto needed = [&](uint16_t Key) {
        return (IsShiftKey(Key) && needs.Shift) || (IsCtrlKey(Key) && needs.Ctrl) || (IsAltKey(Key) && needs.Alt);
    };
    // Shift, Ctrl, Alt in this order, whichever of their codes is down: a controller's AltGr is a
    // right Alt on a host whose layout lacks that level.
    Records release;
    for (bool (*family)(uint16_t) : {IsShiftKey, IsCtrlKey, IsAltKey})
        for (const uint16_t key : FHeldKeys)
            if (family(key) && !needed(key))
                release.push_back(KeyRecord(key, false));
    if (FLevelThreeHeld && !altGr)
        release.push_back(TInputRecord::LevelThree(true));
    if (!release.empty()) {
        Send(release);
        Clock::sleepFor(kAfterModifierRelease);
    }
    Records undo;
    const auto held = [&](bool (*family)(uint16_t)) {
        return std::any_of(FHeldKeys.begin(), FHeldKeys.end(), family);
    };
    const auto press = [&](TInputRecord Record, TInputRecord Undo) {
        Send({Record});
        undo.insert(undo.begin(), Undo);
    };
    if (needs.Ctrl && !held(IsCtrlKey))
        press(Down(VK_CONTROL), Up(VK_CONTROL));
    if (needs.Alt && !held(IsAltKey))
        press(Down(VK_MENU), Up(VK_MENU));
    if (altGr && !FLevelThreeHeld)
        press(TInputRecord::LevelThree(false), TInputRecord::LevelThree(true));
    if (needs.Shift && !held(IsShiftKey))
        press(Down(VK_SHIFT), Up(VK_SHIFT));
    return undo;
}

void TZRTCDesktopEvents::DE_CharPress(QChar Character) {
    const int16_t scan = Scan(Character);
    if (scan == -1)
        return;
    PressNeededModifiers(scan);
    Send({Down(KeyOf(scan))});
}

void TZRTCDesktopEvents::DE_CharRelease(QChar Character) {
    const int16_t scan = Scan(Character);
    if (scan == -1)
        return;
    Records batch{Up(KeyOf(scan))};
    if (Needs(scan, KeyScanBits::Shift))
        batch.push_back(Up(VK_SHIFT));
    if (NeedsAltGr(scan)) {
        batch.push_back(TInputRecord::LevelThree(true));
    } else {
        if (Needs(scan, KeyScanBits::Alt))
            batch.push_back(Up(VK_MENU));
        if (Needs(scan, KeyScanBits::Ctrl))
            batch.push_back(Up(VK_CONTROL));
    }
    Send(batch);
}

void TZRTCDesktopEvents::DE_CharKeyDown(QChar Character, uint16_t Fallback) {
    const int16_t scan = Scan(Character);
    if (scan == -1) {
        if (!ExcludedForCharKeyDown(Fallback))
            DE_SendKey(Fallback, true);
        return;
    }
    const TModifierKeys needs = NeedsOf(scan);
    DE_ApplyModifiers(needs);
    // The key-up comes without the character: AltGr goes up right after the key-down.
    if (NeedsAltGr(scan))
        Send({TInputRecord::LevelThree(false), KeyRecord(KeyOf(scan), true), TInputRecord::LevelThree(true)});
    else
        Send({KeyRecord(KeyOf(scan), true)});
    DE_RestoreModifiers(needs);
}

void TZRTCDesktopEvents::DE_CharKeyUp(QChar Character, uint16_t Fallback) {
    const int16_t scan = Scan(Character);
    if (scan == -1) {
        if (!ExcludedForCharKeyUp(Fallback))
            DE_SendKey(Fallback, false);
        return;
    }
    DE_SendKey(KeyOf(scan), false);
}

void TZRTCDesktopEvents::DE_TypeText(const QString& Text, uint16_t Fallback) {
    try {
        for (const QChar character : Text) {
            const int16_t scan = Scan(character);
            if (scan == -1) {
                if (!ExcludedForTypeText(Fallback))
                    Send({Down(Fallback), Up(Fallback)});
                continue;
            }
            const TModifierKeys needs = NeedsOf(scan);
            DE_ApplyModifiers(needs);
            Send(CharacterTap(scan));
            DE_RestoreModifiers(needs);
        }
    } catch (...) {
        // The text ends here, quietly for the controller; the line is for whoever reads the log.
        GF_WriteLog(QStringLiteral("[DE_TypeText] EX ") + CurrentExceptionText(), false);
    }
}

void TZRTCDesktopEvents::DE_PressChar(QChar Character, TPressModifiers Modifiers) {
    const int16_t scan = Scan(Character);
    if (scan == -1)
        return;
    PressScan(scan, Modifiers, VK_MENU);
}

void TZRTCDesktopEvents::DE_PressKeyCode(int32_t Code, TPressModifiers Modifiers) {
    if (Code == -1)
        return;
    if (Code >= 34 && Code <= 40) {
        Send({Down(uint16_t(Code)), Up(uint16_t(Code))});
        return;
    }
    // Alt goes down as the left Alt key and up as the generic one, as the controller's side expects.
    PressScan(int16_t(Code), Modifiers, VK_LMENU);
}

void TZRTCDesktopEvents::PressScan(int16_t Scan, TPressModifiers Modifiers, uint16_t AltDown) {
    const TModifierKeys needs = NeedsOf(Scan);
    const bool shift = needs.Shift || Modifiers.Shift;
    const bool ctrl = needs.Ctrl || Modifiers.Ctrl;
    const bool alt = needs.Alt || Modifiers.Alt;
    Records batch;
    if (shift)
        batch.push_back(Down(VK_SHIFT));
    if (ctrl)
        batch.push_back(Down(VK_CONTROL));
    if (alt)
        batch.push_back(Down(AltDown));
    if (Modifiers.Win)
        batch.push_back(Down(VK_LWIN));
    const Records tap = CharacterTap(Scan);
    batch.insert(batch.end(), tap.begin(), tap.end());
    if (Modifiers.Win)
        batch.push_back(Up(VK_LWIN));
    // A Shift the controller holds stays down until its own key-up arrives.
    if (shift && !Modifiers.Shift)
        batch.push_back(Up(VK_SHIFT));
    if (ctrl)
        batch.push_back(Up(VK_CONTROL));
    if (alt)
        batch.push_back(Up(VK_MENU));
    Send(batch);
}

void TZRTCDesktopEvents::DE_PressAltCode(const QString& Characters) {
    Records batch{Down(VK_LMENU)};
    for (const QChar character : Characters) {
        const int16_t scan = Scan(character);
        const uint16_t key = scan == -1 ? 255 : KeyOf(scan);
        batch.push_back(Down(key));
        batch.push_back(Up(key));
    }
    batch.push_back(Up(VK_LMENU));
    Send(batch);
}

void TZRTCDesktopEvents::DE_TypeUnicodeText(const QString& Text) {
    if (Text.isEmpty())
        return;
    DE_ResetModifiers({.Shift = true, .Ctrl = true, .Alt = true}, true);
    Clock::sleepFor(kBeforeUnicodeText);
    const TUnicodeTextCharacters text = UnicodeTextCharacters(Text);
    // X types whole characters only; half of one has nothing to show.
    for (const qsizetype at : text.LoneSurrogates)
        GF_WriteLog(QStringLiteral("[DE_TypeUnicodeText] lone surrogate %1 at %2 skipped")
                        .arg(Text.at(at).unicode(), 4, 16, QLatin1Char('0'))
                        .arg(at),
                    false);
    Records batch;
    for (const char32_t character : text.Characters) {
        batch.push_back(TInputRecord::Unicode(character, false));
        batch.push_back(TInputRecord::Unicode(character, true));
    }
    Send(batch);
}

// --- A controller's keys ---------------------------------------------------------------------------

void TZRTCDesktopEvents::PressControllerKey(uint16_t ControllerKey, uint16_t Key) {
    const auto at = FControllerKeys.find(ControllerKey);
    if (at != FControllerKeys.end() && at->second.Key != Key)
        ReleaseControllerKey(ControllerKey);
    DE_SendKey(Key, true);
    FControllerKeys[ControllerKey] = {.Character = QChar(), .Key = Key, .Release = {KeyRecord(Key, false)}};
}

void TZRTCDesktopEvents::PressControllerCharacter(uint16_t ControllerKey, QChar Character) {
    const auto at = FControllerKeys.find(ControllerKey);
    if (at != FControllerKeys.end()) {
        // The controller's key repeats: the host's key repeats with the modifiers already in place.
        if (at->second.Character == Character && at->second.Key != 0) {
            Send({Down(at->second.Key)});
            return;
        }
        ReleaseControllerKey(ControllerKey);
    }
    const int16_t scan = Scan(Character);
    if (scan == -1) {
        // No key types it here: the character itself, as the host's own input method would.
        if (Character.isPrint() && !Character.isSurrogate())
            Send({TInputRecord::Unicode(char32_t(Character.unicode()), false),
                  TInputRecord::Unicode(char32_t(Character.unicode()), true)});
        FControllerKeys[ControllerKey] = {.Character = Character, .Key = 0, .Release = {}};
        return;
    }
    Records release = PressNeededModifiers(scan);
    Send({Down(KeyOf(scan))});
    release.insert(release.begin(), Up(KeyOf(scan)));
    // A modifier another key of the controller pressed and this one needs as well goes up with
    // the last of them.
    const TModifierKeys needs = NeedsOf(scan);
    const std::optional<TInputRecord> sharable[] = {
        needs.Shift ? std::optional(Up(VK_SHIFT)) : std::nullopt, needs.Ctrl ? std::optional(Up(VK_CONTROL)) : std::nullopt,
        needs.Alt ? std::optional(Up(VK_MENU)) : std::nullopt,
        NeedsAltGr(scan) ? std::optional(TInputRecord::LevelThree(true)) : std::nullopt};
    const auto releases = [](const Records& List, const TInputRecord& Record) {
        return std::find(List.begin(), List.end(), Record) != List.end();
    };
    for (const std::optional<TInputRecord>& record : sharable) {
        if (!record || releases(release, *record))
            continue;
        if (std::any_of(FControllerKeys.begin(), FControllerKeys.end(),
                        [&](const auto& other) { return releases(other.second.Release, *record); }))
            release.push_back(*record);
    }
    FControllerKeys[ControllerKey] = {.Character = Character, .Key = KeyOf(scan), .Release = std::move(release)};
}

bool TZRTCDesktopEvents::ReleaseControllerKey(uint16_t ControllerKey) {
    const auto at = FControllerKeys.find(ControllerKey);
    if (at == FControllerKeys.end())
        return false;
    const Records release = std::move(at->second.Release);
    FControllerKeys.erase(at);
    // A key another controller key still holds (two of its keys type on one host key) stays down.
    Records batch;
    for (const TInputRecord& record : release) {
        const bool shared = std::any_of(FControllerKeys.begin(), FControllerKeys.end(), [&](const auto& other) {
                                return std::find(other.second.Release.begin(), other.second.Release.end(), record) !=
                                       other.second.Release.end();
                            });
        if (!shared)
            batch.push_back(record);
    }
    Send(batch);
    return true;
}

// --- Special keys ----------------------------------------------------------------------------------

void TZRTCDesktopEvents::PressWithWin(uint16_t Key) {
    DE_ApplyModifiers({});
    for (const auto& [key, down] : {std::pair{VK_LWIN, true}, {Key, true}, {Key, false}, {VK_LWIN, false}})
        DE_SendKey(key, down);
    DE_RestoreModifiers({});
}

void TZRTCDesktopEvents::DE_WinTab() { PressWithWin(VK_TAB); }
void TZRTCDesktopEvents::DE_ShowDesktop() { PressWithWin(VK_D); }
void TZRTCDesktopEvents::DE_LockWorkstation() { PressWithWin(VK_L); }

void TZRTCDesktopEvents::DE_AltTab() { Send({Down(VK_LMENU), Down(VK_TAB), Up(VK_TAB)}); }

void TZRTCDesktopEvents::DE_ReleaseSpecialKeys() {
    for (const uint16_t key : {VK_RWIN, VK_LMENU, VK_TAB, VK_CONTROL, VK_SHIFT})
        DE_SendKey(key, false);
    // Whatever else is still down: a character's Shift or AltGr whose key-up never came, a key of
    // a controller that left. A remembered state left set would swallow the next press of its key.
    Records rest;
    for (const uint16_t key : FHeldKeys)
        rest.push_back(KeyRecord(key, false));
    if (FLevelThreeHeld)
        rest.push_back(TInputRecord::LevelThree(true));
    Send(rest);
    FShiftState.store(false);
    FCtrlState.store(false);
    FAltState.store(false);
    FControllerKeys.clear();
}

void TZRTCDesktopEvents::DE_CtrlAltDel(bool AsService) { SendSAS(AsService); }

// --- Mouse -------------------------------------------------------------------------------------------

void TZRTCDesktopEvents::DE_MouseMoveEx(int32_t X, int32_t Y, TModifierKeys Modifiers) {
    Records batch;
    // Ctrl stays down: the controller's own key-up releases it.
    if (Modifiers.Ctrl)
        batch.push_back(Down(VK_CONTROL));
    batch.push_back(TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, X, Y));
    Send(batch);
}

void TZRTCDesktopEvents::DE_MouseDownEX(TMouseButton Button, int32_t, int32_t, TModifierKeys Modifiers) {
    Records batch;
    if (Modifiers.Shift)
        batch.push_back(Down(VK_SHIFT));
    if (Modifiers.Ctrl)
        batch.push_back(Down(VK_CONTROL));
    if (Modifiers.Alt)
        batch.push_back(Down(VK_LMENU));
    batch.push_back(TInputRecord::Mouse(ButtonFlag(Button, true)));
    Send(batch);
}

void TZRTCDesktopEvents::DE_MouseUpEX(TMouseButton Button, int32_t, int32_t, TModifierKeys Modifiers) {
    Records batch{TInputRecord::Mouse(ButtonFlag(Button, false))};
    if (Modifiers.Shift)
        batch.push_back(Up(VK_SHIFT));
    if (Modifiers.Ctrl)
        batch.push_back(Up(VK_CONTROL));
    if (Modifiers.Alt)
        batch.push_back(Up(VK_LMENU));
    Send(batch);
}

void TZRTCDesktopEvents::DE_MouseWheelEx(int32_t, int32_t, int32_t Delta) {
    Send({TInputRecord::Mouse(MouseFlags::Wheel, 0, 0, Delta)});
}

void TZRTCDesktopEvents::DE_MouseDblClick_CurrentPos(int32_t, int32_t) {
    const TInputRecord down = TInputRecord::Mouse(MouseFlags::LeftDown), up = TInputRecord::Mouse(MouseFlags::LeftUp);
    Send({down, up, down, up});
}

void TZRTCDesktopEvents::DE_MouseClick(TMouseButton Button, int32_t, int32_t) {
    Send({TInputRecord::Mouse(ButtonFlag(Button, true)), TInputRecord::Mouse(ButtonFlag(Button, false))});
}
