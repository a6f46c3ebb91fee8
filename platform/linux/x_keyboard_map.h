#pragma once
// The keyboard of one X connection as the input synthesis reads it: the XKB map of the core
// keyboard with its key names, the active group and the Caps Lock toggle. Windows key codes and
// characters are looked up in the active group, as Windows looks them up in the active layout.

#include <bitset>
#include <cstdint>
#include <span>

struct _XDisplay;
struct _XkbDesc;

class XKeyboardMap {
public:
    // Asks the server to report map changes on this connection; nothing is read yet.
    explicit XKeyboardMap(_XDisplay* display);
    ~XKeyboardMap();
    XKeyboardMap(const XKeyboardMap&) = delete;
    XKeyboardMap& operator=(const XKeyboardMap&) = delete;

    // Reads the group and the toggles (one round trip, which also brings in every change the
    // server reported before it) and reloads the map when one was reported. False when XKB does
    // not answer (no extension, or the server went away).
    bool refresh();

    // The X key for a Windows key code; 0 when the layout has none.
    uint8_t keycodeForVirtualKey(uint16_t virtualKey) const;
    // The key that types ISO_Level3_Shift (AltGr); 0 when the layout has none.
    uint8_t levelThreeKeycode() const;
    // The key scan of a character in the active group (platform/input_synthesis.h), -1 for none.
    int16_t vkKeyScan(char32_t character) const;
    bool capsLockOn() const { return FCapsLock; }
    bool numLockOn() const;
    // Key codes the synthesis has lent to characters off the layout: no keys of the layout, so
    // every lookup passes them by (a character lent the code of a letter would otherwise take that
    // letter's place, without its Shift level).
    void passBy(std::span<const uint8_t> keycodes);

private:
    void load();
    unsigned long keysymAt(int keycode, int level) const;
    int keycodeForKeysym(unsigned long keysym) const;
    int keycodeForName(const char* name) const;
    uint16_t virtualKeyForKeycode(int keycode) const;
    // The KeyScanBits that reach `level` of the key; -1 when only other modifiers (Num Lock, the
    // Caps Lock of an alphabetic key) reach it.
    int modifiersForLevel(int keycode, int level) const;

    _XDisplay* FDisplay;
    _XkbDesc* FDesc = nullptr;
    bool FXkb = false;
    int FEventBase = 0;
    int FGroup = 0;
    bool FCapsLock = false;
    unsigned int FLockedModifiers = 0;
    bool FReload = true;
    std::bitset<256> FPassedBy;
};
