#include "platform/linux/x_keyboard_map.h"

#include "platform/input_synthesis.h"
#include "platform/linux/windows_key_table.h"

#include <cstring>
#include <xkbcommon/xkbcommon.h>
// Xlib last: its macros clash with other names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Levels a character is searched on: plain, Shift, AltGr, Shift + AltGr.
constexpr int kSearchedLevels = 4;

}  // namespace

XKeyboardMap::XKeyboardMap(Display* display) : FDisplay(display) {
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    FXkb = XkbQueryExtension(display, &opcode, &FEventBase, &errorBase, &major, &minor);
    if (FXkb)
        XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
}

XKeyboardMap::~XKeyboardMap() {
    if (FDesc)
        XkbFreeKeyboard(FDesc, 0, True);
}

bool XKeyboardMap::refresh() {
    if (!FXkb)
        return false;
    XkbStateRec state{};
    if (XkbGetState(FDisplay, XkbUseCoreKbd, &state) != Success)
        return false;
    FGroup = state.group;
    FCapsLock = (state.locked_mods & LockMask) != 0;
    FLockedModifiers = state.locked_mods;
    while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);  // Xlib's own lookups (XKeysymToKeycode)
        if (event.type == MappingNotify || event.type == FEventBase)
            FReload = true;
    }
    if (FReload)
        load();
    return FDesc != nullptr;
}

void XKeyboardMap::load() {
    if (FDesc)
        XkbFreeKeyboard(FDesc, 0, True);
    FDesc = XkbGetMap(FDisplay, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (FDesc && XkbGetNames(FDisplay, XkbKeyNamesMask, FDesc) != Success) {
        XkbFreeKeyboard(FDesc, 0, True);
        FDesc = nullptr;
    }
    FReload = FDesc == nullptr;
}

void XKeyboardMap::passBy(std::span<const uint8_t> keycodes) {
    FPassedBy.reset();
    for (const uint8_t keycode : keycodes)
        FPassedBy.set(keycode);
}

unsigned long XKeyboardMap::keysymAt(int keycode, int level) const {
    if (FPassedBy.test(size_t(keycode)))
        return NoSymbol;
    const int groups = XkbKeyNumGroups(FDesc, keycode);
    if (groups == 0)
        return NoSymbol;
    // A group the key does not have wraps around, the XKB default.
    const int group = FGroup % groups;
    if (level >= XkbKeyGroupWidth(FDesc, keycode, group))
        return NoSymbol;
    return XkbKeySymEntry(FDesc, keycode, level, group);
}

int XKeyboardMap::keycodeForKeysym(unsigned long keysym) const {
    if (!FDesc || keysym == NoSymbol)
        return 0;
    for (int level = 0; level < kSearchedLevels; ++level) {
        for (int keycode = FDesc->min_key_code; keycode <= FDesc->max_key_code; ++keycode) {
            if (keysymAt(keycode, level) == keysym)
                return keycode;
        }
    }
    return 0;
}

int XKeyboardMap::keycodeForName(const char* name) const {
    if (!FDesc || !FDesc->names || !FDesc->names->keys)
        return 0;
    for (int keycode = FDesc->min_key_code; keycode <= FDesc->max_key_code; ++keycode) {
        if (!FPassedBy.test(size_t(keycode)) && std::strncmp(FDesc->names->keys[keycode].name, name, XkbKeyNameLength) == 0)
            return keycode;
    }
    return 0;
}

uint8_t XKeyboardMap::keycodeForVirtualKey(uint16_t virtualKey) const {
    if (!FDesc)
        return 0;
    int keycode = 0;
    // Letters and digits follow the layout, as Windows key codes do.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        keycode = keycodeForKeysym(XK_a + (virtualKey - 'A'));
    else if (virtualKey >= '0' && virtualKey <= '9')
        keycode = keycodeForKeysym(XK_0 + (virtualKey - '0'));
    if (keycode != 0)
        return uint8_t(keycode);
    for (const WindowsKeyByName& row : WindowsKeysByName())
        if (row.virtualKey == virtualKey)
            return uint8_t(keycodeForName(row.keyName));
    for (const WindowsKeyByName& row : WindowsKeysByUsPlace())
        if (row.virtualKey == virtualKey)
            return uint8_t(keycodeForName(row.keyName));
    for (const WindowsKeyBySym& row : WindowsKeysBySym()) {
        if (row.virtualKey != virtualKey)
            continue;
        keycode = keycodeForKeysym(row.keysym);
        if (keycode != 0)
            return uint8_t(keycode);
        break;
    }
    for (const WindowsKeyByName& row : WindowsFunctionKeysByName())
        if (row.virtualKey == virtualKey)
            return uint8_t(keycodeForName(row.keyName));
    return 0;
}

uint16_t XKeyboardMap::virtualKeyForKeycode(int keycode) const {
    const unsigned long plain = keysymAt(keycode, 0);
    if (plain >= XK_a && plain <= XK_z)
        return uint16_t('A' + (plain - XK_a));
    if (plain >= XK_A && plain <= XK_Z)
        return uint16_t('A' + (plain - XK_A));
    if (plain >= XK_0 && plain <= XK_9)
        return uint16_t('0' + (plain - XK_0));
    const char* name = FDesc->names && FDesc->names->keys ? FDesc->names->keys[keycode].name : nullptr;
    if (name) {
        for (const WindowsKeyByName& row : WindowsKeysByName())
            if (std::strncmp(row.keyName, name, XkbKeyNameLength) == 0)
                return row.virtualKey;
        for (const WindowsKeyByName& row : WindowsKeysByUsPlace())
            if (std::strncmp(row.keyName, name, XkbKeyNameLength) == 0)
                return row.virtualKey;
    }
    for (const WindowsKeyBySym& row : WindowsKeysBySym())
        if (row.keysym == plain)
            return row.virtualKey;
    return 0;
}

int XKeyboardMap::modifiersForLevel(int keycode, int level) const {
    if (level == 0)
        return 0;
    const int levelThree = levelThreeKeycode();
    unsigned int levelThreeMask = levelThree != 0 ? FDesc->map->modmap[levelThree] : 0;
    if (levelThreeMask == 0)
        levelThreeMask = Mod5Mask;
    const XkbKeyTypePtr type = XkbKeyKeyType(FDesc, keycode, FGroup % XkbKeyNumGroups(FDesc, keycode));
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (!entry.active || entry.level != level)
            continue;
        const unsigned int mask = entry.mods.mask;
        if (mask & ~(ShiftMask | levelThreeMask))
            continue;
        return ((mask & ShiftMask) ? KeyScanBits::Shift : 0) |
               ((mask & levelThreeMask) ? (KeyScanBits::Ctrl | KeyScanBits::Alt) : 0);
    }
    return -1;
}

bool XKeyboardMap::numLockOn() const {
    if (!FDesc)
        return false;
    const int numLock = keycodeForKeysym(XK_Num_Lock);
    const unsigned int mask = numLock != 0 ? FDesc->map->modmap[numLock] : 0;
    return (FLockedModifiers & (mask != 0 ? mask : Mod2Mask)) != 0;
}

uint8_t XKeyboardMap::levelThreeKeycode() const {
    const int keycode = keycodeForKeysym(XK_ISO_Level3_Shift);
    return uint8_t(keycode != 0 ? keycode : XKeysymToKeycode(FDisplay, XK_ISO_Level3_Shift));
}

int16_t XKeyboardMap::vkKeyScan(char32_t character) const {
    if (!FDesc || character == 0 || (character >= 0xD800 && character <= 0xDFFF))
        return -1;
    for (int level = 0; level < kSearchedLevels; ++level) {
        for (int keycode = FDesc->min_key_code; keycode <= FDesc->max_key_code; ++keycode) {
            const unsigned long keysym = keysymAt(keycode, level);
            if (keysym == NoSymbol || xkb_keysym_to_utf32(uint32_t(keysym)) != character)
                continue;
            const int modifiers = modifiersForLevel(keycode, level);
            const uint16_t virtualKey = virtualKeyForKeycode(keycode);
            if (modifiers >= 0 && virtualKey != 0)
                return int16_t(virtualKey | modifiers);
        }
    }
    return -1;
}
