#pragma once
// The input events a controller sends its host behind the data channel's desktop-event tag '3':
// one struct per kind, its fields named and typed. The codec (peer_codec.h: EncodePeerInput,
// DecodePeerInput) is the only place that writes their texts and reads them back.
//
// Their grammar is the text commands' ("|" + verb + "|" + fields), with the quirks older peers
// rely on kept as they are: most kinds name a sub-verb after the verb ("|Mouse|Move|…"), several
// end without their closing bar, and "|Key|PressU|" packs its character and flags into one field
// read by position.

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace peer_input {

// The longest layout name or identifier, key character or name field a reader takes, in UTF-16
// units: every one a controller sends is a few characters.
inline constexpr qsizetype kInputNameLimit = 64;
// The longest text a "|Key|Press|" types.
inline constexpr qsizetype kInputTextLimit = 65536;
// The most characters one Alt code press carries.
inline constexpr int kAltCodeLimit = 1024;

enum class Direction : uint8_t { Down, Up };
enum class MouseButton : uint8_t { Left, Right, Middle };
enum class SystemButton : uint8_t { Shift, Alt, Ctrl, Win };
enum class SpecialKey : uint8_t { CtrlAltDel, WinTab, AltTab, ShowDesktop, Lock };

// The modifier keys a controller holds, as each kind carries them ("1" held, "0" not).
struct HeldKeys {
    bool Win = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Shift = false;
    bool operator==(const HeldKeys&) const = default;
};

// A key code: a reader ignores a message whose code is negative or absent, except the kinds that
// press their character without one (KeyCode: nothing); one above 0xFFFF, which no key has, makes
// the message unreadable.
using KeyCode = std::optional<uint16_t>;

// "|Mouse|Move|x|y|w|h|alt|ctrl|shift" (no closing bar): a point on the host's desktop of w×h.
struct MouseMove {
    int32_t X = 0, Y = 0, HostWidth = 0, HostHeight = 0;
    HeldKeys Held;  // Win is not carried
    bool operator==(const MouseMove&) const = default;
};

// "|Mouse|Down|x|y|Left|w|h|alt|ctrl|shift" and "|Mouse|Up|…".
struct MouseButtonEvent {
    Direction Press = Direction::Down;
    MouseButton Button = MouseButton::Left;
    int32_t X = 0, Y = 0, HostWidth = 0, HostHeight = 0;
    HeldKeys Held;  // Win is not carried
    bool operator==(const MouseButtonEvent&) const = default;
};

// "|Mouse|Wheel|x|y|delta|w|h|alt|ctrl|shift".
struct MouseWheel {
    int32_t X = 0, Y = 0, Delta = 0, HostWidth = 0, HostHeight = 0;
    HeldKeys Held;  // Win is not carried
    bool operator==(const MouseWheel&) const = default;
};

// "|Mouse|DBLClick|": a double click where the pointer is.
struct MouseDoubleClick {
    bool operator==(const MouseDoubleClick&) const = default;
};

// "|MouseTrap|x|y|": the controller dropped files at this point of the host's desktop.
struct MouseTrap {
    int32_t X = 0, Y = 0;
    bool operator==(const MouseTrap&) const = default;
};

// The keys that compare keyboard layout identifiers; none has a closing bar.
// "|KeySTD|Down|vk|character|layout": a letter or digit key.
struct LayoutLetterKey {
    Direction Press = Direction::Down;
    KeyCode Key;
    QString Character;  // the host reads its first unit
    QString LayoutId;
    bool operator==(const LayoutLetterKey&) const = default;
};

// "|KeySPE|Down|vk|character|layout": any other key with a character (never empty).
struct LayoutSymbolKey {
    Direction Press = Direction::Down;
    KeyCode Key;
    QString Character;
    QString LayoutId;
    bool operator==(const LayoutSymbolKey&) const = default;
};

// "|KeyLNG|Down|vk|layout": a key without a character (a dead key, a function key).
struct LayoutCodeKey {
    Direction Press = Direction::Down;
    uint16_t Key = 0;
    QString LayoutId;
    bool operator==(const LayoutCodeKey&) const = default;
};

// "|PipeDown|vk|layout" and "|PipeUp|…": the key whose character is "|", which no field can carry.
struct PipeKey {
    Direction Press = Direction::Down;
    KeyCode Key;
    QString LayoutId;
    bool operator==(const PipeKey&) const = default;
};

// "|KeySYS|Down|vk|layout": a controller's system key (its Shift, Ctrl and Alt among them).
struct SystemKey {
    Direction Press = Direction::Down;
    uint16_t Key = 0;
    QString LayoutId;
    bool operator==(const SystemKey&) const = default;
};

// "|Key|Down|vk|character|layout name|": a modifier or lock key (its character left empty); the
// layout name may be absent.
struct NamedLayoutKey {
    Direction Press = Direction::Down;
    uint16_t Key = 0;  // required
    QString Character;
    std::optional<QString> LayoutName;
    bool operator==(const NamedLayoutKey&) const = default;
};

// "|Key|UpEx|vk||": a key let go by its code alone.
struct KeyUpByCode {
    uint16_t Key = 0;
    bool operator==(const KeyUpByCode&) const = default;
};

// "|Key|DWSB|SHIFT|" and "|Key|UPSB|…": a modifier by its name (SHIFT, ALT, CTRL, WIN).
struct SystemButtonEvent {
    Direction Press = Direction::Down;
    SystemButton Button = SystemButton::Shift;
    bool operator==(const SystemButtonEvent&) const = default;
};

// "|Key|Press|vk|text|": a text typed with a key.
struct KeyTextPress {
    uint16_t Key = 0;  // required
    QString Text;
    bool operator==(const KeyTextPress&) const = default;
};

// "|Key|PressAC|count|c1|…|cn|": the characters of an Alt code, one a field (never empty).
struct AltCodePress {
    QString Characters;
    bool operator==(const AltCodePress&) const = default;
};

// "|Key|PressU|" + the character, Win, Alt, Ctrl and Shift as one letter each, and the layout
// name, all in one field read by position; "|Key|PressS||" for "|", without flags.
struct CharacterPress {
    QChar Character;
    HeldKeys Held;
    QString LayoutName;
    bool operator==(const CharacterPress&) const = default;
};

// "|Key|PressUI|scan|win|alt|ctrl|shift|layout name" (no closing bar): a key by its scan code.
struct ScanCodePress {
    int32_t ScanCode = -1;  // as read: -1 for none
    HeldKeys Held;
    QString LayoutName;
    bool operator==(const ScanCodePress&) const = default;
};

// "|Key|WCDown|character|vk|" and "|Key|WCup|…": a character with its key code.
struct CharacterKey {
    Direction Press = Direction::Down;
    QChar Character;  // required
    uint16_t Key = 0;  // required
    bool operator==(const CharacterKey&) const = default;
};

// "|SpecialKey|CTRLATLCANC|" and the other combinations the host presses itself.
struct SpecialKeyPress {
    SpecialKey Key = SpecialKey::CtrlAltDel;
    bool operator==(const SpecialKeyPress&) const = default;
};

// "|RelSpecialKey|": everything the controller holds on the host goes up.
struct ReleaseSpecialKeys {
    bool operator==(const ReleaseSpecialKeys&) const = default;
};

// "|ResetKey|ctrl|alt|shift|": "0" for a modifier to release, "1" for one to keep.
struct ReleaseModifiers {
    bool Ctrl = false, Alt = false, Shift = false;  // released
    bool operator==(const ReleaseModifiers&) const = default;
};

}  // namespace peer_input

using PeerInputEvent =
    std::variant<peer_input::MouseMove, peer_input::MouseButtonEvent, peer_input::MouseWheel,
                 peer_input::MouseDoubleClick, peer_input::MouseTrap, peer_input::LayoutLetterKey,
                 peer_input::LayoutSymbolKey, peer_input::LayoutCodeKey, peer_input::PipeKey, peer_input::SystemKey,
                 peer_input::NamedLayoutKey, peer_input::KeyUpByCode, peer_input::SystemButtonEvent,
                 peer_input::KeyTextPress, peer_input::AltCodePress, peer_input::CharacterPress,
                 peer_input::ScanCodePress, peer_input::CharacterKey, peer_input::SpecialKeyPress,
                 peer_input::ReleaseSpecialKeys, peer_input::ReleaseModifiers>;
