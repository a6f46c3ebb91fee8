#pragma once
// The host carries out a controller's keyboard and mouse input: each operation builds its input
// records and hands them to the input synthesis (platform/input_synthesis.h) in one call, or in
// the few calls the operation names. The Shift, Ctrl and Alt keys this side believes it holds
// down are remembered across operations and controllers for the life of the process, and its
// Injecting flag is raised around each call to the synthesis.
//
// Only the desktop-event worker calls these operations, after attaching itself to the input
// desktop; nothing is reported back and nothing is thrown. Mouse positions are root-window
// pixels.

#include "desktopcontrol/input_injector.h"
#include "platform/input_synthesis.h"

#include <QChar>
#include <QString>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

// A modifier key named in input messages.
enum class TSystemButton : uint8_t { SYB_SHIFT, SYB_ALT, SYB_CTRL, SYB_WIN };

// The modifier keys that go with a pressed character or key code.
struct TPressModifiers {
    bool Win = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Shift = false;
};

// Shift, Ctrl and Alt: wanted, needed, remembered or named by a mouse message.
struct TModifierKeys {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

class TZRTCDesktopEvents final : public IInputInjector {
public:
    explicit TZRTCDesktopEvents(std::shared_ptr<IInputSynthesis> Synthesis);

    // The process's own, over XTest on the session's display.
    static std::shared_ptr<TZRTCDesktopEvents> Shared();

    // --- Keys ----------------------------------------------------------------------------------
    void DE_SendKey(uint16_t Key, bool Down);
    void DE_VKDown(uint16_t Key) { DE_SendKey(Key, true); }
    void DE_VKUp(uint16_t Key) { DE_SendKey(Key, false); }
    // 16, 17 and 18 only when their remembered state changes; any other key always.
    void DE_KeyDown(uint16_t Key);
    void DE_KeyUp(uint16_t Key);
    void DE_KeyUpRaw(uint16_t Key);
    void DE_SystemButtonDown(TSystemButton Button);
    void DE_SystemButtonUp(TSystemButton Button);
    // Puts Shift, Ctrl, Alt (in this order) into the wanted states without remembering them;
    // DE_RestoreModifiers with the same wishes undoes it (Alt, Ctrl, Shift).
    void DE_ApplyModifiers(TModifierKeys Wanted);
    void DE_RestoreModifiers(TModifierKeys Given);
    // Releases the chosen keys (Alt, Ctrl, Shift) and forgets them; turns Caps Lock off when
    // chosen and on.
    void DE_ResetModifiers(TModifierKeys Keys, bool CapsLock);

    // --- Characters ----------------------------------------------------------------------------
    void DE_CharPress(QChar Character);
    void DE_CharRelease(QChar Character);
    // A character the layout has no key for falls back to the key code Fallback, unless the
    // operation excludes that code.
    void DE_CharKeyDown(QChar Character, uint16_t Fallback);
    void DE_CharKeyUp(QChar Character, uint16_t Fallback);
    void DE_TypeText(const QString& Text, uint16_t Fallback);
    void DE_PressChar(QChar Character, TPressModifiers Modifiers);
    // A key scan (key code plus KeyScanBits); -1 is nothing.
    void DE_PressKeyCode(int32_t Code, TPressModifiers Modifiers);
    void DE_PressAltCode(const QString& Characters);
    // Types the text as characters, whatever the layout: Caps Lock off and Shift, Ctrl and Alt
    // released first. A surrogate pair is one character; a lone surrogate is skipped (logged).
    void DE_TypeUnicodeText(const QString& Text);

    // --- A controller's keys -------------------------------------------------------------------
    // One key of the controller's keyboard, named by its key code there, pressed on the host by
    // key code or as the character it typed. Its release lets go of exactly what its press
    // pressed, whatever the release message carries and in whatever order the controller lets go
    // of its keys (AltGr before the key, a key rolled over onto the next). A character the host
    // layout has no key for is typed whole as a character on the press; nothing stays down for it.
    void PressControllerKey(uint16_t ControllerKey, uint16_t Key);
    void PressControllerCharacter(uint16_t ControllerKey, QChar Character);
    // False when nothing is held for that key (its press went another way or never came).
    bool ReleaseControllerKey(uint16_t ControllerKey);

    // --- Special keys --------------------------------------------------------------------------
    void DE_WinTab();
    void DE_ShowDesktop();
    void DE_LockWorkstation();
    // Leaves the left Alt down, so that a following Alt+Tab steps on through the window switcher.
    void DE_AltTab();
    // The Windows key, left Alt, Tab, Ctrl and Shift up, then every other key this side still
    // holds down on the host; the remembered states are cleared with them.
    void DE_ReleaseSpecialKeys();
    // The secure attention sequence; AsService asks for it in the service's manner (the program
    // runs with "-SERVICE").
    void DE_CtrlAltDel(bool AsService);

    // --- Mouse ---------------------------------------------------------------------------------
    void DE_MouseMoveEx(int32_t X, int32_t Y, TModifierKeys Modifiers);
    // The button goes down where the pointer is; X and Y are not used for it.
    void DE_MouseDownEX(TMouseButton Button, int32_t X, int32_t Y, TModifierKeys Modifiers);
    void DE_MouseUpEX(TMouseButton Button, int32_t X, int32_t Y, TModifierKeys Modifiers);
    // 120 units are one notch; positive turns away from the user.
    void DE_MouseWheelEx(int32_t X, int32_t Y, int32_t Delta);
    void DE_MouseDblClick_CurrentPos(int32_t X, int32_t Y);
    void DE_MouseClick(TMouseButton Button, int32_t X, int32_t Y) override;

    // --- Remembered states and the thread's display ---------------------------------------------
    bool DE_ShiftState() const { return FShiftState.load(); }
    bool DE_CtrlState() const { return FCtrlState.load(); }
    bool DE_AltState() const { return FAltState.load(); }
    // The calling thread injects on its own connection to the display it is attached to.
    bool EnsureThreadConnection() { return FSynthesis->EnsureThreadConnection(); }
    // The controllers are gone: the key codes lent to characters off the host's layout go back to
    // its keyboard map (IInputSynthesis::EndInjection).
    void EndInjection() { FSynthesis->EndInjection(); }
    // Raised while a call to the synthesis is under way: what this side puts in is then its own
    // and not the local user's. Any thread.
    bool Injecting() const { return FInjecting.load(); }

private:
    using Records = std::vector<TInputRecord>;
    // One call to the synthesis, with Injecting raised around it; nothing for no records.
    void Send(const Records& Batch);
    static TInputRecord KeyRecord(uint16_t Key, bool Down);
    std::atomic<bool>& RememberedState(uint16_t Key);
    // The key scan of a character; -1 for none.
    int16_t Scan(QChar Character);
    // The press of a key scan with its modifiers (DE_PressChar, DE_PressKeyCode); Alt goes down as
    // AltDown.
    void PressScan(int16_t Scan, TPressModifiers Modifiers, uint16_t AltDown);
    // Left Windows key + Key, with Shift, Ctrl and Alt up around it (DE_WinTab and its kin).
    void PressWithWin(uint16_t Key);
    // Held modifiers the character does not need go up, then those it needs and are not held go
    // down, each in a call of its own (DE_CharPress and the controller's character keys); the
    // records that undo the presses, in the order they go up.
    Records PressNeededModifiers(int16_t Scan);
    // Keeps FHeldKeys and FLevelThreeHeld as the batch leaves them.
    void NoteHeld(const Records& Batch);

    // What a controller's key pressed on the host, to be let go of on its release.
    struct TControllerKeyPress {
        QChar Character;  // 0 for a press by key code
        uint16_t Key = 0; // the host key pressed; 0 for a character typed whole
        Records Release;
    };

    const std::shared_ptr<IInputSynthesis> FSynthesis;
    std::atomic<bool> FShiftState{false};
    std::atomic<bool> FCtrlState{false};
    std::atomic<bool> FAltState{false};
    std::atomic<bool> FInjecting{false};
    // Touched only by the desktop-event worker, as the remembered states are written.
    std::vector<uint16_t> FHeldKeys;  // key codes sent down and not up yet
    bool FLevelThreeHeld = false;
    std::map<uint16_t, TControllerKeyPress> FControllerKeys;
};
