#pragma once
// Carries out the input events of a controller through the injection operations
// (zrtc_desktop_events.h): each text read once by the peer codec into its typed event
// (DecodePeerInput, peer_input_messages.h), and the JSON "SimulateInput" event. Only the
// desktop-event worker calls it, one message at a time; nothing here is thread-safe and nothing
// throws out of the entry points. A log line names a message by its verb and length only: a key
// event's character is a character the controller's user typed, perhaps of a password.
//
// The remembered controller modifiers (_AltDown, _ShiftDown, _CTRLDown) live as long as the
// interpreter and change only with "KeySYS" messages.

#include "transport/protocol/peer_input_messages.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IPeer;
class TZRTCDesktopEvents;

// The host's current keyboard layout as the grammar compares it.
struct THostKeyboardLayout {
    QString Id;           // eight hexadecimal digits
    QString DisplayName;  // its DOS keyboard code; empty when not listed
};

// What the interpreter reaches outside itself; tests put their own in. An empty function is a
// session that is gone: nothing logged, no point on the desktop, no peer.
struct TDesktopEventServices {
    // Held for each event by the queue (desktop_event_thread.h): when the worker's hold is the
    // last one, the owner goes only after the worker is done with the event.
    std::weak_ptr<void> Owner;
    // The session's log.
    std::function<void(const QString& Line, bool Error)> Log;
    // A point of the streamed picture on this desktop (the streamed monitor's offset added).
    std::function<std::optional<QPoint>(int32_t X, int32_t Y)> ToDesktop;
    // The session's peer of that id; null for none.
    std::function<std::shared_ptr<IPeer>(const QString& idPeer)> Peer;
    // A controller with the file right dropped files on this desktop.
    std::function<void(const QString& idPeer)> FilesDropped;
    std::shared_ptr<TZRTCDesktopEvents> Events;
    // Read at the start of every keyboard verb.
    std::function<THostKeyboardLayout()> HostLayout;
    // Puts the calling thread on the display that receives input.
    std::function<void()> AttachToInputDesktop;
    std::function<bool()> ServiceMode;
    // The process's own: the shared injector, the active layout of the thread's display, the
    // input-desktop attachment and the "-SERVICE" switch; the session fills in the rest.
    static TDesktopEventServices Default();
};

class TDesktopEventInterpreter {
public:
    explicit TDesktopEventInterpreter(TDesktopEventServices Services);

    void DoDesktopEvent(const QString& cmd, const QString& idPeer);
    void DoDesktopEventJSON(const QString& cmd);
    // A controller's typed text, typed as it stands (nothing for an empty one).
    void TypeText(const QString& Text);
    // Shift, Ctrl and Alt released and forgotten (Caps Lock left alone), then the special keys, on
    // the display that receives input; the injection ends there (the last controller is gone).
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
    // One per kind of input event; the mouse in desktop_event_interpreter.cpp, the keys in
    // desktop_event_keys.cpp.
    void On(const peer_input::MouseMove& E, const QString& idPeer);
    void On(const peer_input::MouseButtonEvent& E, const QString& idPeer);
    void On(const peer_input::MouseWheel& E, const QString& idPeer);
    void On(const peer_input::MouseDoubleClick& E, const QString& idPeer);
    void On(const peer_input::MouseTrap& E, const QString& idPeer);
    void On(const peer_input::LayoutLetterKey& E, const QString& idPeer);
    void On(const peer_input::LayoutSymbolKey& E, const QString& idPeer);
    void On(const peer_input::LayoutCodeKey& E, const QString& idPeer);
    void On(const peer_input::PipeKey& E, const QString& idPeer);
    void On(const peer_input::SystemKey& E, const QString& idPeer);
    void On(const peer_input::NamedLayoutKey& E, const QString& idPeer);
    void On(const peer_input::KeyUpByCode& E, const QString& idPeer);
    void On(const peer_input::SystemButtonEvent& E, const QString& idPeer);
    void On(const peer_input::KeyTextPress& E, const QString& idPeer);
    void On(const peer_input::AltCodePress& E, const QString& idPeer);
    void On(const peer_input::CharacterPress& E, const QString& idPeer);
    void On(const peer_input::ScanCodePress& E, const QString& idPeer);
    void On(const peer_input::CharacterKey& E, const QString& idPeer);
    void On(const peer_input::SpecialKeyPress& E, const QString& idPeer);
    void On(const peer_input::ReleaseSpecialKeys& E, const QString& idPeer);
    void On(const peer_input::ReleaseModifiers& E, const QString& idPeer);

    // The point on the streamed monitor; none once the session is gone.
    std::optional<QPoint> OnActiveMonitor(int32_t X, int32_t Y);
    THostKeyboardLayout HostLayout() const;
    void ByKeyCode(peer_input::Direction Press, std::optional<uint16_t> Key);
    void ByCharacter(peer_input::Direction Press, std::optional<uint16_t> Key, QChar Character);
    bool CharacterRuleHolds(const QString& Layout, QChar Character, const THostKeyboardLayout& Host) const;
    // "Release special keys": everything this side holds on the host goes up.
    void ReleaseSpecialKeys();
    void Log(const QString& Text, bool Error);
    void TypeUnicode(const QString& Text);

    TDesktopEventServices FServices;
    int64_t _counter = 0;
    bool _SpecialKeyTranslation = false;
    bool _AltDown = false;
    bool _ShiftDown = false;
    bool _CTRLDown = false;
};
