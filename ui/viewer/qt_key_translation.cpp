#include "ui/viewer/qt_key_translation.h"

#include "platform/linux/windows_key_table.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>
#include <cstring>

namespace {

// The modifier and lock keys, as Windows reports them in a key event (the generic codes).
std::optional<uint16_t> ModifierKey(uint32_t Keysym) {
    switch (Keysym) {
    case XK_Shift_L: case XK_Shift_R: return 16;
    case XK_Control_L: case XK_Control_R: return 17;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return 18;
    // AltGr is the right Alt, as Windows names it: a host of the same layout reaches its third
    // level with it, where the generic Alt would be a shortcut's Alt.
    case XK_ISO_Level3_Shift: return 165;
    case XK_Caps_Lock: return 20;
    case XK_Super_L: return 91;
    case XK_Super_R: return 92;
    case XK_Num_Lock: return 144;
    default: return std::nullopt;
    }
}

// The XKB names of the display's keys ("AC10"), read once: the names belong to the key codes the
// server was started with, which layout changes keep.
const char* KeyName(uint32_t Keycode) {
    static std::array<std::array<char, XkbKeyNameLength + 1>, 256> names{};
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        XkbDescPtr desc = display ? XkbGetMap(display, 0, XkbUseCoreKbd) : nullptr;
        if (desc && XkbGetNames(display, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys)
            for (int code = desc->min_key_code; code <= desc->max_key_code && code < 256; ++code)
                std::memcpy(names[size_t(code)].data(), desc->names->keys[code].name, XkbKeyNameLength);
        if (desc)
            XkbFreeKeyboard(desc, 0, True);
    }
    return Keycode < 256 ? names[Keycode].data() : "";
}

template <class Rows>
uint16_t ByName(const Rows& Table, const char* Name) {
    for (const WindowsKeyByName& row : Table)
        if (std::strncmp(row.keyName, Name, XkbKeyNameLength) == 0)
            return row.virtualKey;
    return 0;
}

}  // namespace

uint16_t VirtualKeyOfKeysym(uint32_t Keysym, uint32_t Keycode) {
    if (const std::optional<uint16_t> modifier = ModifierKey(Keysym))
        return *modifier;
    if (Keysym >= XK_a && Keysym <= XK_z)
        return uint16_t('A' + (Keysym - XK_a));
    if (Keysym >= XK_A && Keysym <= XK_Z)
        return uint16_t('A' + (Keysym - XK_A));
    if (Keysym >= XK_0 && Keysym <= XK_9)
        return uint16_t('0' + (Keysym - XK_0));
    for (const WindowsKeyBySym& row : WindowsKeysBySym())
        if (row.keysym == Keysym)
            return row.virtualKey;
    if (Keycode == 0)
        return 0;
    const char* name = KeyName(Keycode);
    if (name[0] == '\0')
        return 0;
    for (const auto& table : {WindowsKeysByName(), WindowsFunctionKeysByName(), WindowsKeysByUsPlace()})
        if (const uint16_t key = ByName(table, name))
            return key;
    return 0;
}

std::optional<TTranslatedKey> TranslateKeyEvent(const QKeyEvent& Event) {
    const uint32_t keysym = Event.nativeVirtualKey();
    if (keysym == 0)
        return std::nullopt;
    TTranslatedKey key;
    key.VirtualKey = VirtualKeyOfKeysym(keysym, Event.nativeScanCode());
    if (key.VirtualKey == 0)
        return std::nullopt;
    const QString text = Event.text();
    const bool oneCharacter = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate());
    if (oneCharacter) {
        key.LayoutCharacter = text;
        if (text.at(0).isPrint() || text.at(0).isSurrogate())
            key.Character = text;
    }
    return key;
}
