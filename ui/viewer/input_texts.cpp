#include "ui/viewer/input_texts.h"

#include <QStringList>

namespace {

QString Flag(bool Held) { return Held ? QStringLiteral("1") : QStringLiteral("0"); }
QString Number(int64_t Value) { return QString::number(Value); }

QString Joined(std::initializer_list<QString> Fields) {
    return QLatin1Char('|') + QStringList(Fields).join(QLatin1Char('|'));
}

QString DirectionWord(TKeyDirection Direction) {
    return Direction == TKeyDirection::Down ? QStringLiteral("Down") : QStringLiteral("Up");
}

QString ButtonName(TMouseButton Button) {
    switch (Button) {
    case TMouseButton::Right: return QStringLiteral("Right");
    case TMouseButton::Middle: return QStringLiteral("Middle");
    case TMouseButton::Left: break;
    }
    return QStringLiteral("Left");
}

QString SystemButtonName(TSystemButton Button) {
    switch (Button) {
    case TSystemButton::SYB_ALT: return QStringLiteral("ALT");
    case TSystemButton::SYB_CTRL: return QStringLiteral("CTRL");
    case TSystemButton::SYB_WIN: return QStringLiteral("WIN");
    case TSystemButton::SYB_SHIFT: break;
    }
    return QStringLiteral("SHIFT");
}

bool IsLetterOrDigitKey(uint16_t VirtualKey) {
    return (VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z');
}

QString SizeAndModifiers(const TMouseAt& At) {
    return Joined({Number(At.HostWidth), Number(At.HostHeight), Flag(At.Held.Alt), Flag(At.Held.Ctrl),
                   Flag(At.Held.Shift)});
}

}  // namespace

bool IsModifierOrLockKey(uint16_t VirtualKey) {
    switch (VirtualKey) {
    case 16: case 17: case 18: case 20: case 91: case 92: case 144:
    case 160: case 161: case 162: case 163: case 164: case 165:
        return true;
    default:
        return false;
    }
}

QString KeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character, const QString& LayoutName) {
    const QString character = IsModifierOrLockKey(VirtualKey) ? QString() : Character;
    return Joined({QStringLiteral("Key"), DirectionWord(Direction), Number(VirtualKey), character, LayoutName}) +
           QLatin1Char('|');
}

QString LayoutKeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character, const QString& LayoutId) {
    const QString direction = DirectionWord(Direction);
    if (Character.isEmpty())
        return Joined({QStringLiteral("KeyLNG"), direction, Number(VirtualKey), LayoutId});
    if (Character == QLatin1String("|"))
        return Joined({QStringLiteral("Pipe") + direction, Number(VirtualKey), LayoutId});
    const QString verb = IsLetterOrDigitKey(VirtualKey) ? QStringLiteral("KeySTD") : QStringLiteral("KeySPE");
    return Joined({verb, direction, Number(VirtualKey), Character, LayoutId});
}

QString SystemKeyText(TKeyDirection Direction, uint16_t VirtualKey, const QString& LayoutId) {
    return Joined({QStringLiteral("KeySYS"), DirectionWord(Direction), Number(VirtualKey), LayoutId});
}

QString KeyPressText(QChar Character, const TViewerModifiers& Held, const QString& LayoutName) {
    if (Character == QLatin1Char('|'))
        return QStringLiteral("|Key|PressS||");
    return QStringLiteral("|Key|PressU|") + Character + Flag(Held.Win) + Flag(Held.Alt) + Flag(Held.Ctrl) +
           Flag(Held.Shift) + LayoutName;
}

QString KeyPressCodeText(uint32_t Key, const TViewerModifiers& Held, const QString& LayoutName) {
    return Joined({QStringLiteral("Key"), QStringLiteral("PressUI"), Number(Key), Flag(Held.Win), Flag(Held.Alt),
                   Flag(Held.Ctrl), Flag(Held.Shift), LayoutName});
}

QString KeyUpExText(uint32_t Key) { return QStringLiteral("|Key|UpEx|") + Number(Key) + QStringLiteral("||"); }

QString SystemButtonText(TKeyDirection Direction, TSystemButton Button) {
    const QString verb = Direction == TKeyDirection::Down ? QStringLiteral("DWSB") : QStringLiteral("UPSB");
    return Joined({QStringLiteral("Key"), verb, SystemButtonName(Button)}) + QLatin1Char('|');
}

QString ReleaseKeysText(bool ReleaseCtrl, bool ReleaseAlt, bool ReleaseShift) {
    return Joined({QStringLiteral("ResetKey"), Flag(!ReleaseCtrl), Flag(!ReleaseAlt), Flag(!ReleaseShift)}) +
           QLatin1Char('|');
}

QString MouseMoveText(const TMouseAt& At) {
    return Joined({QStringLiteral("Mouse"), QStringLiteral("Move"), Number(At.X), Number(At.Y)}) + SizeAndModifiers(At);
}

QString MouseButtonText(TKeyDirection Direction, TMouseButton Button, const TMouseAt& At) {
    return Joined({QStringLiteral("Mouse"), DirectionWord(Direction), Number(At.X), Number(At.Y), ButtonName(Button)}) +
           SizeAndModifiers(At);
}

QString MouseWheelText(const TMouseAt& At, int32_t Delta) {
    return Joined({QStringLiteral("Mouse"), QStringLiteral("Wheel"), Number(At.X), Number(At.Y), Number(Delta)}) +
           SizeAndModifiers(At);
}

std::optional<QChar> AltCodeCharacter(const QString& Digits) {
    bool number = false;
    const qlonglong value = Digits.toLongLong(&number, 10);
    if (!number)
        return std::nullopt;
    const auto unit = char16_t(uint64_t(value) & 0xFFFF);
    if (unit == 0)
        return std::nullopt;
    return QChar(unit);
}
