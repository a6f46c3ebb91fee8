#pragma once
// The texts a viewer writes for its host's desktop-event reader and command dispatcher: pure
// functions of their values, so that every writer's exact wire form is one place to read.
// The viewer's operations (viewer_input.cpp, viewer_commands.cpp) decide whether and where to send.

#include "desktopcontrol/input_injector.h"
#include "desktopcontrol/zrtc_desktop_events.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The modifier keys the owner last reported travel as "1" (held) or "0".
using TViewerModifiers = TPressModifiers;

// The active keyboard layout as the texts name it: its code from the layout list (empty when not
// listed) and the eight-digit identifier.
struct TViewerKeyboardLayout {
    QString Name;
    QString Id;
};

enum class TKeyDirection : uint8_t { Down, Up };

// Shift, Control, Alt, Caps Lock, the Windows keys, Num Lock and the left/right Shift, Control
// and Alt keys: their key texts carry no character.
bool IsModifierOrLockKey(uint16_t VirtualKey);

// "|Key|Down|" or "|Key|Up|", vk, "|", character (none for modifier/lock keys), "|", layout, "|".
QString KeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character, const QString& LayoutName);
// The layout-comparing key texts: "KeyLNG" without a character, "PipeDown"/"PipeUp" for "|",
// "KeySTD" when the key code read as a character is a letter or digit, "KeySPE" otherwise.
QString LayoutKeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character, const QString& LayoutId);
// "|KeySYS|Down|" or "|KeySYS|Up|", vk, "|", layout identifier.
QString SystemKeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& LayoutId);
// "|Key|PressS||" for "|"; otherwise "|Key|PressU|", the character, w, a, c, s, layout name.
QString KeyPressText(QChar Character, const TViewerModifiers& Held, const QString& LayoutName);
// "|Key|PressUI|", the key scan code, "|", w, "|", a, "|", c, "|", s, "|", layout name.
QString KeyPressCodeText(uint32_t Key, const TViewerModifiers& Held, const QString& LayoutName);
QString KeyUpExText(uint32_t Key);
// "|Key|DWSB|SHIFT|" and the like.
QString SystemButtonText(TKeyDirection Direction, TSystemButton Button);
// "|ResetKey|", c, "|", a, "|", s, "|": "0" for a key to release, "1" for one to keep.
QString ReleaseKeysText(bool ReleaseCtrl, bool ReleaseAlt, bool ReleaseShift);

// A mouse position on the host's desktop, the desktop's size and the held modifiers.
struct TMouseAt {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t HostWidth = 0;
    int32_t HostHeight = 0;
    TViewerModifiers Held;
};
QString MouseMoveText(const TMouseAt& At);
QString MouseButtonText(TKeyDirection Direction, TMouseButton Button, const TMouseAt& At);
QString MouseWheelText(const TMouseAt& At, int32_t Delta);

// The character of collected Alt-code digits: their decimal number's low 16 bits; nothing for
// digits that are no number or whose low 16 bits are 0.
std::optional<QChar> AltCodeCharacter(const QString& Digits);
