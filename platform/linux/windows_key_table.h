#pragma once
// Rows of the shipped table that turns Windows key codes into X keys (windows_key_table.cpp).

#include <cstdint>
#include <span>

// A key found by the keysym it types on the current layout.
struct WindowsKeyBySym {
    uint16_t virtualKey;
    unsigned long keysym;
};

// A key found by its place on the keyboard: the four-letter XKB key name ("AC10").
struct WindowsKeyByName {
    uint16_t virtualKey;
    const char* keyName;
};

// Editing, navigation, function, keypad, lock, browser and media keys.
std::span<const WindowsKeyBySym> WindowsKeysBySym();
// Modifiers and the punctuation keys whose keysyms layouts move.
std::span<const WindowsKeyByName> WindowsKeysByName();
// F13 to F24 by their keys, for layouts without those keysyms.
std::span<const WindowsKeyByName> WindowsFunctionKeysByName();
// Letters and digits where a US keyboard has them: the key a layout without Latin letters (or
// digits) on its first level still reports under that key code.
std::span<const WindowsKeyByName> WindowsKeysByUsPlace();
