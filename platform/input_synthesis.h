#pragma once
// Plays the role of the Windows input synthesis (SendInput), of the key scan of a character on the
// current keyboard layout (VkKeyScanW) and of the Caps Lock toggle (GetKeyState): here XTest on the
// session's X display. Every thread that injects has an X connection of its own, opened on
// DesktopAttachment::ThreadDisplayName(); a server that goes away is logged once and every call
// made on it afterwards injects nothing.
//
// Keys travel as Windows key codes and are turned into X keys by the tables shipped with the
// program (platform/linux/windows_key_table.cpp): letters and digits follow the layout, named keys
// go by keysym, modifiers and punctuation by their place on the keyboard.

#include <cstdint>
#include <memory>
#include <span>

// Windows mouse-record flags, as the session's input messages and operations name them.
namespace MouseFlags {
inline constexpr uint32_t Move = 0x0001;
inline constexpr uint32_t LeftDown = 0x0002;
inline constexpr uint32_t LeftUp = 0x0004;
inline constexpr uint32_t RightDown = 0x0008;
inline constexpr uint32_t RightUp = 0x0010;
inline constexpr uint32_t MiddleDown = 0x0020;
inline constexpr uint32_t MiddleUp = 0x0040;
inline constexpr uint32_t Wheel = 0x0800;
inline constexpr uint32_t Absolute = 0x8000;
}  // namespace MouseFlags

// The bits of a key scan above the key code.
namespace KeyScanBits {
inline constexpr int16_t Shift = 0x100;
inline constexpr int16_t Ctrl = 0x200;
inline constexpr int16_t Alt = 0x400;
}  // namespace KeyScanBits

// One input record. Unlike a Windows record, a Unicode one carries a whole code point (X cannot
// type the halves of a surrogate pair) and a mouse position is in root-window pixels (a range
// normalised to the primary screen would put the other monitors out of reach).
struct TInputRecord {
    // LevelThree: the layout's ISO_Level3_Shift key (AltGr), which has no Windows key code of its
    // own: Windows reaches that level with Ctrl + Alt, which an X client would read as a shortcut.
    enum class TKind : uint8_t { Key, Unicode, Mouse, LevelThree };
    TKind Kind = TKind::Key;
    uint16_t VirtualKey = 0;  // Key: Windows key code
    bool Up = false;          // Key, Unicode, LevelThree
    bool Extended = false;    // Key: the extended-key flag (X has a key code of its own for those keys)
    char32_t Character = 0;  // Unicode
    int32_t X = 0;           // Mouse, with MouseFlags::Move
    int32_t Y = 0;
    int32_t WheelDelta = 0;  // Mouse, with MouseFlags::Wheel; 120 is one notch away from the user
    uint32_t Flags = 0;      // Mouse: MouseFlags

    static TInputRecord KeyDown(uint16_t Key, bool Extended = false) { return {.VirtualKey = Key, .Extended = Extended}; }
    static TInputRecord KeyUp(uint16_t Key, bool Extended = false) {
        return {.VirtualKey = Key, .Up = true, .Extended = Extended};
    }
    static TInputRecord Unicode(char32_t Character, bool Up) {
        return {.Kind = TKind::Unicode, .Up = Up, .Character = Character};
    }
    static TInputRecord LevelThree(bool Up) { return {.Kind = TKind::LevelThree, .Up = Up}; }
    static TInputRecord Mouse(uint32_t Flags, int32_t X = 0, int32_t Y = 0, int32_t WheelDelta = 0) {
        return {.Kind = TKind::Mouse, .X = X, .Y = Y, .WheelDelta = WheelDelta, .Flags = Flags};
    }
    bool operator==(const TInputRecord&) const = default;
};

class IInputSynthesis {
public:
    virtual ~IInputSynthesis() = default;
    // Hands the records to the display in their order and waits until the server has them;
    // returns how many were injected (0 when the display cannot be reached, fewer when it goes
    // away on the way). A key the layout has no X key for is skipped. Calling thread's connection.
    virtual uint32_t SendInput(std::span<const TInputRecord> Records) = 0;
    // The key of a character on the current layout group: the key code in the low byte, and
    // KeyScanBits for the modifiers it needs (AltGr reads as Ctrl + Alt, as Windows reports it);
    // -1 when no key of the group types it. Calling thread's connection.
    virtual int16_t VkKeyScan(char32_t Character) = 0;
    // The Caps Lock toggle is on; false when the display cannot be reached.
    virtual bool CapsLockOn() = 0;
    // The calling thread has a live connection to ThreadDisplayName(): one to another display or
    // to a server that went away is replaced. False when the display cannot be opened.
    virtual bool EnsureThreadConnection() = 0;
    // The calling thread's injection is over (its controllers are gone). A character the layout
    // has no key for is typed on a key code lent to it, and the code stays lent while a client may
    // still read what was typed on it; here every lent code goes back to the keyboard map, a key
    // still down on one released first. The same happens when the thread ends, when its
    // connection is replaced, and, for the codes last typed through it, when this object is
    // destroyed on that thread. Later characters are lent codes afresh. Calling thread's connection.
    virtual void EndInjection() = 0;
    // XTest on the calling thread's display (the Linux implementation).
    static std::shared_ptr<IInputSynthesis> create();
};
