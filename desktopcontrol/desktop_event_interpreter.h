#pragma once
// Reads the host-side input messages of a controller and carries them out through the injection
// operations (zrtc_desktop_events.h): the "|"-separated text grammar that both sides of a session
// share, and the JSON "SimulateInput" event. Only the desktop-event worker calls it, one message
// at a time; nothing here is thread-safe and nothing throws out of the two entry points.
//
// The remembered controller modifiers (_AltDown, _ShiftDown, _CTRLDown) live as long as the
// interpreter and change only with "KeySYS" messages.

#include "desktopcontrol/desktop_event_fields.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class IDesktopControl;
class TZRTCDesktopEvents;

// The host's current keyboard layout as the grammar compares it.
struct THostKeyboardLayout {
    QString Id;           // eight hexadecimal digits
    QString DisplayName;  // its DOS keyboard code; empty when not listed
};

// What the interpreter reaches outside itself; tests put their own in.
struct TDesktopEventServices {
    std::weak_ptr<IDesktopControl> DeskControl;
    std::shared_ptr<TZRTCDesktopEvents> Events;
    // Read at the start of every keyboard verb.
    std::function<THostKeyboardLayout()> HostLayout;
    // Puts the calling thread on the display that receives input.
    std::function<void()> AttachToInputDesktop;
    std::function<bool()> ServiceMode;
    // The process's own: the shared injector, the active layout of the thread's display, the
    // input-desktop attachment and the "-SERVICE" switch.
    static TDesktopEventServices Default(std::weak_ptr<IDesktopControl> DeskControl);
};

class TDesktopEventInterpreter {
public:
    explicit TDesktopEventInterpreter(TDesktopEventServices Services);

    void DoDesktopEvent(const QString& cmd, const QString& idPeer);
    void DoDesktopEventJSON(const QString& cmd);
    // A controller's typed text, typed as it stands (nothing for an empty one).
    void TypeText(const QString& Text);
    // Shift, Ctrl and Alt released and forgotten (Caps Lock left alone), then the special keys, on
    // the display that receives input.
    void ReleaseHeldKeys();
    // A message that could not be decoded: logged as the text interpreter logs a failed one.
    void AbandonUnreadable(const QString& cmd, const QString& Reason);

    int64_t Counter() const { return _counter; }
    bool SpecialKeyTranslation() const { return _SpecialKeyTranslation; }
    bool AltDown() const { return _AltDown; }
    bool ShiftDown() const { return _ShiftDown; }
    bool CTRLDown() const { return _CTRLDown; }
    TZRTCDesktopEvents& Events() { return *FServices.Events; }

private:
    void Interpret(const TDesktopEventFields& F, const QString& cmd, const QString& idPeer);
    void Mouse(const TDesktopEventFields& F, const QString& cmd);
    void MouseTrap(const QString& idPeer);
    bool LayoutKeyVerb(const TDesktopEventFields& F, const THostKeyboardLayout& Host);
    void ByKeyCode(const QString& Sub, int32_t Code);
    void ByCharacter(const QString& Sub, int32_t Code, QChar Character);
    bool CharacterRuleHolds(const TDesktopEventFields& F, const THostKeyboardLayout& Host) const;
    void KeySys(const TDesktopEventFields& F);
    void Pipe(const TDesktopEventFields& F, const THostKeyboardLayout& Host, bool Down);
    void KeyVerb(const TDesktopEventFields& F, const QString& cmd, const THostKeyboardLayout& Host);
    void KeyDownOrUp(const TDesktopEventFields& F, const THostKeyboardLayout& Host, bool Down);
    void PressFixed(const QString& cmd, bool WithFlags);
    void PressKeyScan(const TDesktopEventFields& F);
    void SpecialKey(const QString& Sub);
    // "Release special keys": everything this side holds on the host goes up.
    void ReleaseSpecialKeys();
    void ResetKey(const TDesktopEventFields& F);
    void Log(const QString& Text, bool Error);
    void TypeUnicode(const QString& Text);

    TDesktopEventServices FServices;
    int64_t _counter = 0;
    bool _SpecialKeyTranslation = false;
    bool _AltDown = false;
    bool _ShiftDown = false;
    bool _CTRLDown = false;
};
