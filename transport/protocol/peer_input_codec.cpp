// The input events' half of the peer codec (peer_codec.h): one writer and one reader per kind of
// peer_input_messages.h, and the table that finds a received text's reader by its verb and
// sub-verb.

#include "transport/protocol/peer_codec.h"

#include "foundation/program_log.h"

#include <QStringList>
#include <array>
#include <string_view>
#include <type_traits>

// Inside the messages' namespace, so that the kinds are named as they stand without a using
// directive at file scope (batched builds put several files into one).
namespace peer_input {
namespace {

constexpr QChar kInputBar = u'|';

// --- Reading -------------------------------------------------------------------------------------

// Why a reader gives up on a message: Ignored or Malformed, with the reason.
struct InputStop {
    PeerInputDecodeError Error;
    QString Reason;
};

InputStop Ignore() { return {PeerInputDecodeError::Ignored, {}}; }
InputStop Refuse(const QString& Reason) { return {PeerInputDecodeError::Malformed, Reason}; }

// A received text cut at every bar, empty pieces kept: field 1 is the verb, a closing bar leaves
// an empty field after it, and a field past the end reads empty. At most Limit fields are cut: a
// text of a million bars costs no more than the fields its kind reads.
class InputFields {
public:
    InputFields(const QString& Text, int Limit) : FText(Text) {
        qsizetype start = 0;
        while (FPieces.size() < Limit) {
            const qsizetype bar = Text.indexOf(kInputBar, start);
            FPieces.append(Text.mid(start, bar < 0 ? -1 : bar - start));
            if (bar < 0)
                break;
            start = bar + 1;
        }
    }

    const QString& Whole() const { return FText; }
    QString Text(int N) const { return Has(N) ? FPieces.at(N) : QString(); }
    bool Has(int N) const { return N >= 1 && N < FPieces.size(); }
    int Count() const { return int(FPieces.size()) - 1; }
    bool Flag(int N) const { return Text(N) == QLatin1String("1"); }
    // A decimal integer as the host has always read it; Default for an empty field or no number.
    int32_t Number(int N, int32_t Default) const { return Parse(Text(N)).value_or(Default); }
    // The same for a field that must hold one.
    int32_t Required(int N, const char* Name) const {
        if (const std::optional<int32_t> value = Parse(Text(N)))
            return *value;
        throw Refuse(QStringLiteral("%1 is not a valid integer value").arg(QLatin1String(Name)));
    }
    // The first unit of a field that must not be empty.
    QChar Unit(int N, const char* Name) const {
        const QString field = Text(N);
        if (field.isEmpty())
            throw Refuse(QStringLiteral("%1 is empty").arg(QLatin1String(Name)));
        return field.at(0);
    }
    QString Bounded(int N, qsizetype Limit, const char* Name) const {
        const QString field = Text(N);
        if (field.size() > Limit)
            throw Refuse(QStringLiteral("%1 is longer than %2 characters").arg(QLatin1String(Name)).arg(Limit));
        return field;
    }
    // Win is carried by the key presses alone, so its place is given.
    HeldKeys Held(int Alt, int Ctrl, int Shift, int Win = -1) const {
        return {.Win = Win >= 0 && Flag(Win), .Alt = Flag(Alt), .Ctrl = Flag(Ctrl), .Shift = Flag(Shift)};
    }

private:
    static std::optional<int32_t> Parse(const QString& Field) {
        bool ok = false;
        const int32_t value = Field.toInt(&ok, 10);
        return ok ? std::optional(value) : std::nullopt;
    }

    const QString& FText;
    QStringList FPieces;
};

// A key code: nothing for a negative one; above 0xFFFF, which no key has, unreadable.
KeyCode CodeOf(int32_t Code) {
    if (Code < 0)
        return std::nullopt;
    if (Code > 0xFFFF)
        throw Refuse(QStringLiteral("key code %1 out of range").arg(Code));
    return uint16_t(Code);
}
// A key code the kind cannot do without: a negative one ignores the message.
uint16_t NeededCode(int32_t Code) {
    const KeyCode key = CodeOf(Code);
    if (!key)
        throw Ignore();
    return *key;
}

Direction DirectionOf(const QString& Sub) {
    if (Sub == QLatin1String("Down"))
        return Direction::Down;
    if (Sub == QLatin1String("Up"))
        return Direction::Up;
    throw Ignore();
}

// The names a field may hold for an enumeration, in the order of its values.
constexpr std::array<const char*, 3> kButtonNames{"Left", "Right", "Middle"};
constexpr std::array<const char*, 4> kSystemButtonNames{"SHIFT", "ALT", "CTRL", "WIN"};
constexpr std::array<const char*, 5> kSpecialKeyNames{"CTRLATLCANC", "WINTAB", "ALTTAB", "ShowDesktop", "Lock"};

template <class E, size_t N>
E Named(const std::array<const char*, N>& Names, const QString& Field) {
    for (size_t index = 0; index < N; ++index)
        if (Field == QLatin1String(Names[index]))
            return E(index);
    throw Ignore();
}

template <class E, size_t N>
QString NameOf(const std::array<const char*, N>& Names, E Value) {
    return QLatin1String(Names[size_t(Value)]);
}

// "|Key|PressU|" + the character, then its flags, read by position in the whole text.
constexpr qsizetype kPressedCharacterAt = 12;

PeerInputEvent ReadMouseMove(const InputFields& F) {
    return MouseMove{F.Number(3, 0), F.Number(4, 0), F.Number(5, 0), F.Number(6, 0), F.Held(7, 8, 9)};
}
PeerInputEvent ReadMouseButton(const InputFields& F) {
    const Direction press = DirectionOf(F.Text(2));
    return MouseButtonEvent{press,          Named<MouseButton>(kButtonNames, F.Text(5)),
                            F.Number(3, 0), F.Number(4, 0),
                            F.Number(6, 0), F.Number(7, 0),
                            F.Held(8, 9, 10)};
}
PeerInputEvent ReadMouseWheel(const InputFields& F) {
    return MouseWheel{F.Number(3, 0), F.Number(4, 0), F.Number(5, 0), F.Number(6, 0), F.Number(7, 0),
                      F.Held(8, 9, 10)};
}
PeerInputEvent ReadMouseDoubleClick(const InputFields&) { return MouseDoubleClick{}; }
PeerInputEvent ReadMouseTrap(const InputFields& F) { return MouseTrap{F.Number(2, 0), F.Number(3, 0)}; }

PeerInputEvent ReadLayoutLetterKey(const InputFields& F) {
    const KeyCode key = CodeOf(F.Number(3, -1));
    return LayoutLetterKey{DirectionOf(F.Text(2)), key, F.Bounded(4, kInputNameLimit, "Character"),
                           F.Bounded(5, kInputNameLimit, "LayoutId")};
}
PeerInputEvent ReadLayoutSymbolKey(const InputFields& F) {
    const int32_t code = F.Number(3, -1);
    F.Unit(4, "Character");
    const KeyCode key = CodeOf(code);
    return LayoutSymbolKey{DirectionOf(F.Text(2)), key, F.Bounded(4, kInputNameLimit, "Character"),
                           F.Bounded(5, kInputNameLimit, "LayoutId")};
}
PeerInputEvent ReadLayoutCodeKey(const InputFields& F) {
    const Direction press = DirectionOf(F.Text(2));
    return LayoutCodeKey{press, NeededCode(F.Number(3, -1)), F.Bounded(4, kInputNameLimit, "LayoutId")};
}
template <Direction D>
PeerInputEvent ReadPipeKey(const InputFields& F) {
    return PipeKey{D, CodeOf(F.Number(2, -1)), F.Bounded(3, kInputNameLimit, "LayoutId")};
}
PeerInputEvent ReadSystemKey(const InputFields& F) {
    const Direction press = DirectionOf(F.Text(2));
    return SystemKey{press, NeededCode(F.Number(3, -1)), F.Bounded(4, kInputNameLimit, "LayoutId")};
}
PeerInputEvent ReadNamedLayoutKey(const InputFields& F) {
    const uint16_t key = NeededCode(F.Required(3, "Key"));
    NamedLayoutKey event{DirectionOf(F.Text(2)), key, F.Bounded(4, kInputNameLimit, "Character"), std::nullopt};
    if (F.Has(5))
        event.LayoutName = F.Bounded(5, kInputNameLimit, "LayoutName");
    return event;
}
PeerInputEvent ReadKeyUpByCode(const InputFields& F) { return KeyUpByCode{NeededCode(F.Number(3, -1))}; }
template <Direction D>
PeerInputEvent ReadSystemButton(const InputFields& F) {
    return SystemButtonEvent{D, Named<SystemButton>(kSystemButtonNames, F.Text(3))};
}
PeerInputEvent ReadKeyTextPress(const InputFields& F) {
    const uint16_t key = NeededCode(F.Required(3, "Key"));
    return KeyTextPress{key, F.Bounded(4, kInputTextLimit, "Text")};
}
PeerInputEvent ReadAltCodePress(const InputFields& F) {
    const int32_t count = F.Number(3, 0);
    if (count <= 0)
        throw Ignore();
    // Checked before reading, so that an announced count costs nothing beyond what arrived.
    if (count > kAltCodeLimit || int64_t(F.Count()) < 3 + int64_t(count))
        throw Refuse(QStringLiteral("PressAC announces %1 characters, carries %2")
                         .arg(count)
                         .arg(std::max(0, F.Count() - 3)));
    QString characters;
    for (int n = 4; n <= 3 + count; ++n)
        characters.append(F.Unit(n, "Character"));
    return AltCodePress{characters};
}
PeerInputEvent ReadCharacterPress(const InputFields& F, bool WithFlags) {
    const QString& text = F.Whole();
    if (text.size() <= kPressedCharacterAt)
        throw Ignore();
    const auto flag = [&](qsizetype At) { return WithFlags && At < text.size() && text.at(At) == QLatin1Char('1'); };
    const QString layout = WithFlags ? text.mid(kPressedCharacterAt + 5) : QString();
    if (layout.size() > kInputNameLimit)
        throw Refuse(QStringLiteral("LayoutName is longer than %1 characters").arg(kInputNameLimit));
    return CharacterPress{text.at(kPressedCharacterAt),
                          {.Win = flag(13), .Alt = flag(14), .Ctrl = flag(15), .Shift = flag(16)},
                          layout};
}
PeerInputEvent ReadScanCodePress(const InputFields& F) {
    return ScanCodePress{F.Number(3, -1), F.Held(5, 6, 7, 4), F.Bounded(8, kInputNameLimit, "LayoutName")};
}
template <Direction D>
PeerInputEvent ReadCharacterKey(const InputFields& F) {
    const QChar character = F.Unit(3, "Character");
    return CharacterKey{D, character, NeededCode(F.Required(4, "Key"))};
}
PeerInputEvent ReadSpecialKey(const InputFields& F) {
    return SpecialKeyPress{Named<SpecialKey>(kSpecialKeyNames, F.Text(2))};
}
PeerInputEvent ReadReleaseSpecialKeys(const InputFields&) { return ReleaseSpecialKeys{}; }
PeerInputEvent ReadReleaseModifiers(const InputFields& F) {
    const auto released = [&](int N) { return F.Text(N) == QLatin1String("0"); };
    return ReleaseModifiers{.Ctrl = released(2), .Alt = released(3), .Shift = released(4)};
}

// One row per verb (and sub-verb where the verb has them): the reader of its kind.
struct InputRow {
    const char* Verb;
    const char* Sub;  // nullptr: the verb alone names the kind
    PeerInputEvent (*Read)(const InputFields&);
};

const InputRow kInputRows[] = {
    {"Mouse", "Move", ReadMouseMove},
    {"Mouse", "Down", ReadMouseButton},
    {"Mouse", "Up", ReadMouseButton},
    {"Mouse", "Wheel", ReadMouseWheel},
    {"Mouse", "DBLClick", ReadMouseDoubleClick},
    {"MouseTrap", nullptr, ReadMouseTrap},
    {"KeySTD", nullptr, ReadLayoutLetterKey},
    {"KeySPE", nullptr, ReadLayoutSymbolKey},
    {"KeyLNG", nullptr, ReadLayoutCodeKey},
    {"PipeDown", nullptr, ReadPipeKey<Direction::Down>},
    {"PipeUp", nullptr, ReadPipeKey<Direction::Up>},
    {"KeySYS", nullptr, ReadSystemKey},
    {"Key", "Down", ReadNamedLayoutKey},
    {"Key", "Up", ReadNamedLayoutKey},
    {"Key", "UpEx", ReadKeyUpByCode},
    {"Key", "DWSB", ReadSystemButton<Direction::Down>},
    {"Key", "UPSB", ReadSystemButton<Direction::Up>},
    {"Key", "Press", ReadKeyTextPress},
    {"Key", "PressAC", ReadAltCodePress},
    {"Key", "PressU", [](const InputFields& F) { return ReadCharacterPress(F, true); }},
    {"Key", "PressS", [](const InputFields& F) { return ReadCharacterPress(F, false); }},
    {"Key", "PressUI", ReadScanCodePress},
    {"Key", "WCDown", ReadCharacterKey<Direction::Down>},
    {"Key", "WCup", ReadCharacterKey<Direction::Up>},
    {"SpecialKey", nullptr, ReadSpecialKey},
    {"RelSpecialKey", nullptr, ReadReleaseSpecialKeys},
    {"ResetKey", nullptr, ReadReleaseModifiers},
};

// The fields any kind reads past its Alt code's characters.
constexpr int kInputFieldLimit = 12;

// --- Writing -------------------------------------------------------------------------------------

// The fields after the bar that opens the text, in order; ClosingBar: the last is followed by a bar.
struct WrittenInput {
    QStringList Fields;
    bool ClosingBar = true;
};

QString InputNumber(int64_t Value) { return QString::number(Value); }
QString InputFlag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }
QString KeyField(const KeyCode& Key) { return Key ? InputNumber(*Key) : QString(); }
QString DirectionWord(Direction Press) { return Press == Direction::Down ? QStringLiteral("Down") : QStringLiteral("Up"); }
QStringList SizeAndHeld(int32_t Width, int32_t Height, const HeldKeys& Held) {
    return {InputNumber(Width), InputNumber(Height), InputFlag(Held.Alt), InputFlag(Held.Ctrl), InputFlag(Held.Shift)};
}

WrittenInput Write(const MouseMove& E) {
    return {QStringList{QStringLiteral("Mouse"), QStringLiteral("Move"), InputNumber(E.X), InputNumber(E.Y)} +
                SizeAndHeld(E.HostWidth, E.HostHeight, E.Held),
            false};
}
WrittenInput Write(const MouseButtonEvent& E) {
    return {QStringList{QStringLiteral("Mouse"), DirectionWord(E.Press), InputNumber(E.X), InputNumber(E.Y),
                        NameOf(kButtonNames, E.Button)} +
                SizeAndHeld(E.HostWidth, E.HostHeight, E.Held),
            false};
}
WrittenInput Write(const MouseWheel& E) {
    return {QStringList{QStringLiteral("Mouse"), QStringLiteral("Wheel"), InputNumber(E.X), InputNumber(E.Y),
                        InputNumber(E.Delta)} +
                SizeAndHeld(E.HostWidth, E.HostHeight, E.Held),
            false};
}
WrittenInput Write(const MouseDoubleClick&) { return {{QStringLiteral("Mouse"), QStringLiteral("DBLClick")}}; }
WrittenInput Write(const MouseTrap& E) { return {{QStringLiteral("MouseTrap"), InputNumber(E.X), InputNumber(E.Y)}}; }
WrittenInput Write(const LayoutLetterKey& E) {
    return {{QStringLiteral("KeySTD"), DirectionWord(E.Press), KeyField(E.Key), E.Character, E.LayoutId}, false};
}
WrittenInput Write(const LayoutSymbolKey& E) {
    return {{QStringLiteral("KeySPE"), DirectionWord(E.Press), KeyField(E.Key), E.Character, E.LayoutId}, false};
}
WrittenInput Write(const LayoutCodeKey& E) {
    return {{QStringLiteral("KeyLNG"), DirectionWord(E.Press), InputNumber(E.Key), E.LayoutId}, false};
}
WrittenInput Write(const PipeKey& E) {
    return {{QStringLiteral("Pipe") + DirectionWord(E.Press), KeyField(E.Key), E.LayoutId}, false};
}
WrittenInput Write(const SystemKey& E) {
    return {{QStringLiteral("KeySYS"), DirectionWord(E.Press), InputNumber(E.Key), E.LayoutId}, false};
}
WrittenInput Write(const NamedLayoutKey& E) {
    QStringList fields{QStringLiteral("Key"), DirectionWord(E.Press), InputNumber(E.Key), E.Character};
    if (!E.LayoutName)
        return {fields, false};  // the reader tells an absent name by the missing bar
    fields.append(*E.LayoutName);
    return {fields};
}
WrittenInput Write(const KeyUpByCode& E) {
    return {{QStringLiteral("Key"), QStringLiteral("UpEx"), InputNumber(E.Key), QString()}};
}
WrittenInput Write(const SystemButtonEvent& E) {
    return {{QStringLiteral("Key"), E.Press == Direction::Down ? QStringLiteral("DWSB") : QStringLiteral("UPSB"),
             NameOf(kSystemButtonNames, E.Button)}};
}
WrittenInput Write(const KeyTextPress& E) {
    return {{QStringLiteral("Key"), QStringLiteral("Press"), InputNumber(E.Key), E.Text}};
}
WrittenInput Write(const AltCodePress& E) {
    QStringList fields{QStringLiteral("Key"), QStringLiteral("PressAC"), InputNumber(E.Characters.size())};
    for (const QChar character : E.Characters)
        fields.append(QString(character));
    return {fields};
}
WrittenInput Write(const ScanCodePress& E) {
    return {{QStringLiteral("Key"), QStringLiteral("PressUI"), InputNumber(E.ScanCode), InputFlag(E.Held.Win),
             InputFlag(E.Held.Alt), InputFlag(E.Held.Ctrl), InputFlag(E.Held.Shift), E.LayoutName},
            false};
}
WrittenInput Write(const CharacterKey& E) {
    return {{QStringLiteral("Key"), E.Press == Direction::Down ? QStringLiteral("WCDown") : QStringLiteral("WCup"),
             QString(E.Character), InputNumber(E.Key)}};
}
WrittenInput Write(const SpecialKeyPress& E) {
    return {{QStringLiteral("SpecialKey"), NameOf(kSpecialKeyNames, E.Key)}};
}
WrittenInput Write(const ReleaseSpecialKeys&) { return {{QStringLiteral("RelSpecialKey")}}; }
WrittenInput Write(const ReleaseModifiers& E) {
    return {{QStringLiteral("ResetKey"), InputFlag(!E.Ctrl), InputFlag(!E.Alt), InputFlag(!E.Shift)}};
}

QString Joined(const WrittenInput& Written) {
    QString text;
    for (qsizetype index = 0; index < Written.Fields.size(); ++index) {
        const QString& field = Written.Fields[index];
        // Named by its place, never by its text: a field may be a typed character.
        if (field.contains(kInputBar)) {
            GF_WriteLog(QStringLiteral("[EncodePeerInput] |%1| not written, its field %2 holds a bar")
                            .arg(Written.Fields.front())
                            .arg(index),
                        true);
            return {};
        }
        text += kInputBar + field;
    }
    if (Written.ClosingBar)
        text += kInputBar;
    return text;
}

// The one kind whose character and flags share a field, read by position.
QString WriteCharacterPress(const CharacterPress& E) {
    if (E.Character == kInputBar)
        return QStringLiteral("|Key|PressS||");
    if (E.LayoutName.contains(kInputBar) || E.LayoutName.size() > kInputNameLimit) {
        GF_WriteLog(QStringLiteral("[EncodePeerInput] |Key| PressU not written, its layout name cannot be read back"),
                    true);
        return {};
    }
    return QStringLiteral("|Key|PressU|") + E.Character + InputFlag(E.Held.Win) + InputFlag(E.Held.Alt) +
           InputFlag(E.Held.Ctrl) + InputFlag(E.Held.Shift) + E.LayoutName;
}

}  // namespace
}  // namespace peer_input

QString EncodePeerInput(const PeerInputEvent& Event) {
    return std::visit(
        [](const auto& event) {
            if constexpr (std::is_same_v<std::decay_t<decltype(event)>, peer_input::CharacterPress>)
                return peer_input::WriteCharacterPress(event);
            else
                return peer_input::Joined(peer_input::Write(event));
        },
        Event);
}

PeerInputDecoded DecodePeerInput(const QString& Text) {
    using namespace peer_input;
    if (!Text.startsWith(kInputBar))
        return {std::nullopt, PeerInputDecodeError::Ignored, {}};
    try {
        const InputFields head(Text, 3);
        const QString verb = head.Text(1), sub = head.Text(2);
        for (const InputRow& row : kInputRows) {
            if (verb != QLatin1String(row.Verb) || (row.Sub && sub != QLatin1String(row.Sub)))
                continue;
            // Only an Alt code reads more fields than the others, each announced before it.
            const int limit = row.Read == ReadAltCodePress ? kInputFieldLimit + kAltCodeLimit : kInputFieldLimit;
            return {row.Read(InputFields(Text, limit)), PeerInputDecodeError::None, {}};
        }
        return {std::nullopt, PeerInputDecodeError::Ignored, {}};
    } catch (const InputStop& stop) {
        return {std::nullopt, stop.Error, stop.Reason};
    }
}
