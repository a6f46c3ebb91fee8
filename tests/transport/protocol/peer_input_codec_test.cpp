// The codec of the input events a controller sends behind the desktop-event tag: each kind's exact
// text (what controllers have always sent), the same value read back, and what it makes of the
// texts older and hostile controllers send.

#include "transport/protocol/peer_codec.h"

#include "tests/support/program_log_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace peer_input;

constexpr HeldKeys kNoKeys{};

TEST(PeerInputCodec, EachKindWritesItsTextAndReadsItBack) {
    struct Row {
        PeerInputEvent Event;
        QString Wire;
    };
    const QString us = QStringLiteral("00000409");
    const Row rows[] = {
        {MouseMove{100, 200, 1920, 1080, {.Ctrl = true}}, QStringLiteral("|Mouse|Move|100|200|1920|1080|0|1|0")},
        {MouseButtonEvent{Direction::Down, MouseButton::Right, 5, 6, 1920, 1080, kNoKeys},
         QStringLiteral("|Mouse|Down|5|6|Right|1920|1080|0|0|0")},
        {MouseButtonEvent{Direction::Up, MouseButton::Middle, -5, 6, 800, 600, {.Alt = true, .Shift = true}},
         QStringLiteral("|Mouse|Up|-5|6|Middle|800|600|1|0|1")},
        {MouseWheel{1, 2, -120, 1920, 1080, {.Shift = true}}, QStringLiteral("|Mouse|Wheel|1|2|-120|1920|1080|0|0|1")},
        {MouseDoubleClick{}, QStringLiteral("|Mouse|DBLClick|")},
        {MouseTrap{3, -4}, QStringLiteral("|MouseTrap|3|-4|")},
        {LayoutLetterKey{Direction::Down, 65, QStringLiteral("a"), us}, QStringLiteral("|KeySTD|Down|65|a|00000409")},
        {LayoutLetterKey{Direction::Up, std::nullopt, QStringLiteral("\u00e4"), us},
         QStringLiteral("|KeySTD|Up||\u00e4|00000409")},
        {LayoutSymbolKey{Direction::Down, 32, QStringLiteral(" "), us}, QStringLiteral("|KeySPE|Down|32| |00000409")},
        {LayoutCodeKey{Direction::Up, 221, us}, QStringLiteral("|KeyLNG|Up|221|00000409")},
        {PipeKey{Direction::Down, 220, us}, QStringLiteral("|PipeDown|220|00000409")},
        {PipeKey{Direction::Up, 220, us}, QStringLiteral("|PipeUp|220|00000409")},
        {SystemKey{Direction::Down, 9, us}, QStringLiteral("|KeySYS|Down|9|00000409")},
        {NamedLayoutKey{Direction::Down, 16, QString(), QStringLiteral("US")}, QStringLiteral("|Key|Down|16||US|")},
        {NamedLayoutKey{Direction::Up, 65, QStringLiteral("\u00e4"), QString()}, QStringLiteral("|Key|Up|65|\u00e4||")},
        // Without its layout name: the reader tells it by the missing bar.
        {NamedLayoutKey{Direction::Up, 20, QString(), std::nullopt}, QStringLiteral("|Key|Up|20|")},
        {KeyUpByCode{30}, QStringLiteral("|Key|UpEx|30||")},
        {SystemButtonEvent{Direction::Down, SystemButton::Ctrl}, QStringLiteral("|Key|DWSB|CTRL|")},
        {SystemButtonEvent{Direction::Up, SystemButton::Shift}, QStringLiteral("|Key|UPSB|SHIFT|")},
        {SystemButtonEvent{Direction::Up, SystemButton::Win}, QStringLiteral("|Key|UPSB|WIN|")},
        {KeyTextPress{65, QStringLiteral("h\u00e9")}, QStringLiteral("|Key|Press|65|h\u00e9|")},
        {AltCodePress{QStringLiteral("\u00e9a")}, QStringLiteral("|Key|PressAC|2|\u00e9|a|")},
        {CharacterPress{QChar(u'\u00e9'), {.Win = true}, QStringLiteral("US")}, QStringLiteral("|Key|PressU|\u00e91000US")},
        {CharacterPress{QChar(u'x'), {.Alt = true, .Shift = true}, QStringLiteral("US")},
         QStringLiteral("|Key|PressU|x0101US")},
        {CharacterPress{QChar(u'|'), kNoKeys, QString()}, QStringLiteral("|Key|PressS||")},
        {ScanCodePress{30, {.Ctrl = true}, QStringLiteral("US")}, QStringLiteral("|Key|PressUI|30|0|0|1|0|US")},
        {CharacterKey{Direction::Down, QChar(u'a'), 65}, QStringLiteral("|Key|WCDown|a|65|")},
        {CharacterKey{Direction::Up, QChar(u'a'), 65}, QStringLiteral("|Key|WCup|a|65|")},
        {SpecialKeyPress{SpecialKey::CtrlAltDel}, QStringLiteral("|SpecialKey|CTRLATLCANC|")},
        {SpecialKeyPress{SpecialKey::WinTab}, QStringLiteral("|SpecialKey|WINTAB|")},
        {SpecialKeyPress{SpecialKey::AltTab}, QStringLiteral("|SpecialKey|ALTTAB|")},
        {SpecialKeyPress{SpecialKey::ShowDesktop}, QStringLiteral("|SpecialKey|ShowDesktop|")},
        {SpecialKeyPress{SpecialKey::Lock}, QStringLiteral("|SpecialKey|Lock|")},
        {ReleaseSpecialKeys{}, QStringLiteral("|RelSpecialKey|")},
        {ReleaseModifiers{.Ctrl = true, .Alt = false, .Shift = true}, QStringLiteral("|ResetKey|0|1|0|")},
    };
    std::set<size_t> kinds;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Wire.toStdString());
        kinds.insert(row.Event.index());
        EXPECT_EQ(EncodePeerInput(row.Event), row.Wire);
        const PeerInputDecoded read = DecodePeerInput(row.Wire);
        ASSERT_TRUE(read.ok()) << int(read.Error) << " " << read.Reason.toStdString();
        EXPECT_TRUE(*read.Event == row.Event);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<PeerInputEvent>) << "every kind has its row";
}

// What controllers send besides the writers' own forms, read as the host has always read it.
TEST(PeerInputCodec, OlderAndLooserFormsReadAsTheHostReadsThem) {
    struct Row {
        QString Wire;
        PeerInputEvent Event;
    };
    const Row rows[] = {
        {QStringLiteral("|Mouse|Move|||"), MouseMove{}},
        {QStringLiteral("|Mouse|Wheel|5|6|x|"), MouseWheel{5, 6, 0, 0, 0, kNoKeys}},
        {QStringLiteral("|Mouse|DBLClick|7|8|"), MouseDoubleClick{}},
        {QStringLiteral("|KeySTD|Down|-1|a|x"), LayoutLetterKey{Direction::Down, std::nullopt, QStringLiteral("a"),
                                                                 QStringLiteral("x")}},
        {QStringLiteral("|Key|Down|16|"), NamedLayoutKey{Direction::Down, 16, QString(), std::nullopt}},
        {QStringLiteral("|Key|PressS|x0101US"), CharacterPress{QChar(u'x'), kNoKeys, QString()}},
        {QStringLiteral("|Key|PressU|y"), CharacterPress{QChar(u'y'), kNoKeys, QString()}},
        {QStringLiteral("|Key|PressUI|x|"), ScanCodePress{-1, kNoKeys, QString()}},
        {QStringLiteral("|Key|PressAC|2|ab|cd|"), AltCodePress{QStringLiteral("ac")}},
        {QStringLiteral("|ResetKey|1|1||"), ReleaseModifiers{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Wire.toStdString());
        const PeerInputDecoded read = DecodePeerInput(row.Wire);
        ASSERT_TRUE(read.ok()) << int(read.Error) << " " << read.Reason.toStdString();
        EXPECT_TRUE(*read.Event == row.Event);
    }
}

TEST(PeerInputCodec, UnknownFormsAreIgnoredAndBrokenOnesRefusedWithoutTheirText) {
    const struct {
        QString Wire;
        PeerInputDecodeError Error;
    } rows[] = {
        {QString(), PeerInputDecodeError::Ignored},
        {QStringLiteral("Mouse|Move|1|2"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Nothing|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Mouse|Drag|1|2|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Mouse|Down|5|6|left|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Key|DWSB|shift|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|SpecialKey|Reboot|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|KeySYS|Left|9|x"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|KeySYS|Down|-9|x"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Key|Down|-1|a|US|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Key|PressU|"), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Key|PressAC|0|"), PeerInputDecodeError::Ignored},
        {QString(1 << 16, QLatin1Char('|')), PeerInputDecodeError::Ignored},
        {QStringLiteral("|Key|Down||secret|US|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|Down|99999999999|secret|US|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|Down|70000|secret|US|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|KeySTD|Down|70000|s|x"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|KeySPE|Down|65||x"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|Press|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|WCDown||65|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|WCup|s|x|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|PressAC|3|s|e|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|PressAC|2000000|s|"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|PressAC|2|s||"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|KeySTD|Down|65|") + QString(65, u'q') + QStringLiteral("|x"), PeerInputDecodeError::Malformed},
        {QStringLiteral("|Key|Press|65|") + QString(65537, u'q') + u'|', PeerInputDecodeError::Malformed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Wire.left(60).toStdString());
        const PeerInputDecoded read = DecodePeerInput(row.Wire);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.Error, row.Error);
        EXPECT_EQ(read.Reason.isEmpty(), row.Error != PeerInputDecodeError::Malformed) << read.Reason.toStdString();
        EXPECT_FALSE(read.Reason.contains(QLatin1String("secret")) || read.Reason.contains(QLatin1String("qq")))
            << "a reason names the field, never its text";
    }
}

TEST(PeerInputCodec, AFieldItsFormCannotCarryWritesNothingAndLogsItsPlaceOnly) {
    const PeerInputEvent events[] = {
        KeyTextPress{65, QStringLiteral("pass|word")},
        LayoutSymbolKey{Direction::Down, 220, QStringLiteral("|"), QStringLiteral("x")},
        AltCodePress{QStringLiteral("a|")},
        CharacterPress{QChar(u'a'), kNoKeys, QStringLiteral("U|S")},
        CharacterPress{QChar(u'a'), kNoKeys, QString(65, u'U')},
    };
    for (const PeerInputEvent& event : events) {
        ProgramLogCapture log;
        EXPECT_TRUE(EncodePeerInput(event).isEmpty());
        const QString text = log.text();
        EXPECT_TRUE(text.contains(QLatin1String("[EncodePeerInput] |"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("word")) || text.contains(QLatin1String("U|S"))) << text.toStdString();
    }
}

}  // namespace
