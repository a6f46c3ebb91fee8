#pragma once
// A key event of the viewer's window as the host's input texts name it: the Windows key code (the
// inverse of the tables the host injects with: by keysym, then by the key's place on the
// keyboard) and the characters the key typed on the active layout. Only the xcb platform tells
// the keysym (nativeVirtualKey) and the X key (nativeScanCode); elsewhere nothing is translated.

#include <QString>
#include <cstdint>
#include <optional>

class QKeyEvent;

struct TTranslatedKey {
    uint16_t VirtualKey = 0;
    // The character for KeyDown_/KeyUp_: exactly one printable character, else empty.
    QString Character;
    // The character for KeyDownSTD/KeyUpSTD: exactly one character, else empty (a dead key).
    QString LayoutCharacter;
};

// The Windows key code of an X keysym typed by the X key Keycode (whose XKB name places keys the
// layouts move); 0 when none is known. Keycode 0 skips the place lookup. Main thread.
uint16_t VirtualKeyOfKeysym(uint32_t Keysym, uint32_t Keycode);

// Nothing for an event without a keysym or for a key without a Windows key code. Main thread.
std::optional<TTranslatedKey> TranslateKeyEvent(const QKeyEvent& Event);
