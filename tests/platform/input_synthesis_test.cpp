#include "platform/input_synthesis.h"

#include "tests/support/platform_log_capture.h"
#include "tests/support/x_input_probe_test.h"

#include <QByteArray>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Kind = XProbeEvent::TKind;

// A test display with the probe window on it, the calling thread's injections going there.
class InputSynthesisTest : public XInputProbeTest {
protected:
    // Sends the records and waits until the probe has seen `presses` key presses.
    std::vector<unsigned long> Press(std::vector<TInputRecord> records, size_t presses) {
        Probe->Clear();
        EXPECT_EQ(Synthesis->SendInput(records), records.size());
        Probe->WaitFor([&](const std::vector<XProbeEvent>&) { return Probe->PressedKeysyms().size() >= presses; });
        return Probe->PressedKeysyms();
    }
    // The whole core keyboard map, to compare before and after.
    std::vector<KeySym> CoreMap() {
        Display* x = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        int minKeycode = 0, maxKeycode = 0, width = 0;
        XDisplayKeycodes(x, &minKeycode, &maxKeycode);
        KeySym* map = XGetKeyboardMapping(x, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &width);
        std::vector<KeySym> copy(map, map + size_t(maxKeycode - minKeycode + 1) * size_t(width));
        XFree(map);
        XCloseDisplay(x);
        return copy;
    }

    std::shared_ptr<IInputSynthesis> Synthesis = IInputSynthesis::create();
};

std::vector<TInputRecord> Tap(uint16_t key, bool altGr = false) {
    if (altGr)
        return {TInputRecord::LevelThree(false), TInputRecord::KeyDown(key), TInputRecord::KeyUp(key),
                TInputRecord::LevelThree(true)};
    return {TInputRecord::KeyDown(key), TInputRecord::KeyUp(key)};
}

std::vector<TInputRecord> Then(std::vector<TInputRecord> first, const std::vector<TInputRecord>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<TInputRecord> WithShift(uint16_t key) {
    return {TInputRecord::KeyDown(16), TInputRecord::KeyDown(key), TInputRecord::KeyUp(key), TInputRecord::KeyUp(16)};
}

TEST_F(InputSynthesisTest, KeyCodesBecomeTheKeysOfTheCurrentLayout) {
    const struct {
        const char* layout;
        std::vector<TInputRecord> records;
        std::vector<unsigned long> keysyms;
    } cases[] = {
        {"us", Tap('A'), {XK_a}},
        {"us", WithShift('A'), {XK_Shift_L, XK_A}},
        {"us", Tap('Z'), {XK_z}},
        {"us", Tap('Y'), {XK_y}},
        {"us", Tap('7'), {XK_7}},
        {"us", Tap(0xBA), {XK_semicolon}},
        {"us", Tap(0xDE), {XK_apostrophe}},
        {"us", Tap(0xC0), {XK_grave}},
        {"us", Tap(0x70), {XK_F1}},
        {"us", Tap(0x7B), {XK_F12}},
        {"us", Tap(0x25), {XK_Left}},
        {"us", Tap(0x2E), {XK_Delete}},
        {"us", Tap(0x6A), {XK_KP_Multiply}},
        {"us", Tap(0x65), {XK_Num_Lock, XK_KP_5, XK_Num_Lock}},  // a digit, and Num Lock off again
        {"us", Tap(0x6E), {XK_Num_Lock, XK_KP_Decimal, XK_Num_Lock}},
        {"us", Then(Then(Tap(0x90), Tap(0x65)), Tap(0x90)), {XK_Num_Lock, XK_KP_5, XK_Num_Lock}},  // already on
        {"us", Tap(0xA5), {XK_Alt_R}},
        {"us", Tap(0x5B), {XK_Super_L}},
        {"de", Tap('Z'), {XK_z}},  // Y and Z change places
        {"de", Tap('Y'), {XK_y}},
        {"de", WithShift('A'), {XK_Shift_L, XK_A}},
        {"de", Tap(0xBA), {XK_odiaeresis}},  // where US has ";"
        {"de", Tap(0xDE), {XK_adiaeresis}},
        {"de", Tap(0xBD), {XK_ssharp}},
        {"de", Tap(0xC0), {XK_dead_circumflex}},
        {"de", Tap(0xE2), {XK_less}},
        {"de", Tap('Q', true), {XK_ISO_Level3_Shift, XK_at}},  // the character path's AltGr
        {"de", Tap(0xE2, true), {XK_ISO_Level3_Shift, XK_bar}},
        {"de", Tap('E', true), {XK_ISO_Level3_Shift, XK_EuroSign}},
    };
    for (const auto& c : cases) {
        Layout(c.layout);
        EXPECT_EQ(Press(c.records, c.keysyms.size()), c.keysyms)
            << c.layout << " key " << std::hex << c.records[c.records.size() > 2 ? 1 : 0].VirtualKey;
    }
}

TEST_F(InputSynthesisTest, TheThirdLevelIsReachedWithoutCtrlOrAltAndStaysUntilItsOwnKeyUp) {
    Layout("de");
    Probe->Clear();
    Synthesis->SendInput(Tap('Q', true));
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters() == U"@"; }));
    for (const XProbeEvent& e : Probe->Events()) {
        if (e.Kind == Kind::KeyDown && e.Keysym == XK_at)
            EXPECT_EQ(e.State & (ControlMask | Mod1Mask), 0u) << "a client would read a shortcut";
    }
    // A held AltGr stays down until its own key-up, over several keys and calls.
    EXPECT_EQ(Synthesis->SendInput(std::vector{TInputRecord::LevelThree(false)}), 1u);
    EXPECT_EQ(Synthesis->SendInput(std::vector{TInputRecord::KeyDown('E'), TInputRecord::KeyUp('E')}), 2u);
    EXPECT_EQ(Synthesis->SendInput(std::vector{TInputRecord::KeyDown('Q'), TInputRecord::KeyUp('Q')}), 2u);
    EXPECT_EQ(Synthesis->SendInput(std::vector{TInputRecord::LevelThree(true)}), 1u);
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters() == U"@€@"; }))
        << std::string(Probe->TypedCharacters().begin(), Probe->TypedCharacters().end());
}

TEST_F(InputSynthesisTest, TheKeyScanOfACharacterFollowsTheLayout) {
    const struct {
        const char* layout;
        char32_t character;
        int16_t scan;
    } cases[] = {
        {"us", U'a', 'A'},
        {"us", U'A', 'A' | KeyScanBits::Shift},
        {"us", U'@', '2' | KeyScanBits::Shift},
        {"us", U';', 0xBA},
        {"us", U'\r', 0x0D},
        {"us", U'é', -1},
        {"us", U'😀', -1},
        {"us", 0xD83D, -1},  // half of a pair
        {"de", U'z', 'Z'},
        {"de", U'y', 'Y'},
        {"de", U'A', 'A' | KeyScanBits::Shift},
        {"de", U'@', 'Q' | KeyScanBits::Ctrl | KeyScanBits::Alt},
        {"de", U'|', 0xE2 | KeyScanBits::Ctrl | KeyScanBits::Alt},
        {"de", U'€', 'E' | KeyScanBits::Ctrl | KeyScanBits::Alt},
        {"de", U'ö', 0xBA},
        {"de", U'>', 0xE2 | KeyScanBits::Shift},
    };
    for (const auto& c : cases) {
        Layout(c.layout);
        EXPECT_EQ(Synthesis->VkKeyScan(c.character), c.scan) << c.layout << " U+" << std::hex << uint32_t(c.character);
    }
}

TEST_F(InputSynthesisTest, CharactersOffTheLayoutArriveThroughABorrowedKeyAndTheMapIsPutBack) {
    Layout("us");
    const std::vector<KeySym> before = CoreMap();
    std::vector<TInputRecord> records;
    for (const char32_t c : std::u32string(U"aé€😀é")) {
        records.push_back(TInputRecord::Unicode(c, false));
        records.push_back(TInputRecord::Unicode(c, true));
    }
    EXPECT_EQ(Synthesis->SendInput(records), records.size());
    EXPECT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 5; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"aé€😀é");
    EXPECT_EQ(CoreMap(), before);
}

TEST_F(InputSynthesisTest, ThePointerGoesToRootPixelsOnEveryMonitorAndButtonsGoDownWhereItIs) {
    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                            {QStringLiteral("--setmonitor"), QStringLiteral("left"), QStringLiteral("320/0x480/0+0+0"),
                             QStringLiteral("none")}));
    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                            {QStringLiteral("--setmonitor"), QStringLiteral("right"),
                             QStringLiteral("320/0x480/0+320+0"), QStringLiteral("none")}));
    Synthesis->SendInput(std::vector{TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, 500, 300),
                                     TInputRecord::Mouse(MouseFlags::RightDown), TInputRecord::Mouse(MouseFlags::RightUp)});
    ASSERT_TRUE(Probe->WaitFor([](const std::vector<XProbeEvent>& events) {
        return !events.empty() && events.back().Kind == Kind::ButtonUp;
    }));
    const std::vector<XProbeEvent> events = Probe->Events();
    const XProbeEvent& press = events[events.size() - 2];
    EXPECT_EQ(press.Kind, Kind::ButtonDown);
    EXPECT_EQ(press.Button, 3u);
    EXPECT_EQ(press.RootX, 500);
    EXPECT_EQ(press.RootY, 300);
}

TEST_F(InputSynthesisTest, TheWheelTurnsOneNotchPer120UnitsAndKeepsTheRest) {
    const struct {
        std::vector<int32_t> deltas;
        std::vector<unsigned int> buttons;
    } cases[] = {
        {{120}, {4}},
        {{60, 60}, {4}},
        {{-120}, {5}},
        {{360}, {4, 4, 4}},
        {{90, 90, -60}, {4}},  // the 60 left over is taken back
        {{-200, -40}, {5, 5}},
    };
    for (const auto& c : cases) {
        Probe->Clear();
        for (const int32_t delta : c.deltas)
            Synthesis->SendInput(std::vector{TInputRecord::Mouse(MouseFlags::Wheel, 0, 0, delta)});
        // A marker click ends each case, so that the wait knows everything before it arrived.
        Synthesis->SendInput(std::vector{TInputRecord::Mouse(MouseFlags::MiddleDown), TInputRecord::Mouse(MouseFlags::MiddleUp)});
        ASSERT_TRUE(Probe->WaitFor([](const std::vector<XProbeEvent>& events) {
            return !events.empty() && events.back().Kind == Kind::ButtonUp && events.back().Button == 2;
        }));
        std::vector<unsigned int> buttons;
        for (const XProbeEvent& e : Probe->Events())
            if (e.Kind == Kind::ButtonDown && e.Button != 2)
                buttons.push_back(e.Button);
        EXPECT_EQ(buttons, c.buttons) << c.deltas.size() << " turns";
        // The next case starts from a whole notch.
        Synthesis->SendInput(std::vector{TInputRecord::Mouse(MouseFlags::Wheel, 0, 0, 0)});
    }
}

TEST(InputSynthesisServerTest, AServerKilledDuringInjectionIsLoggedAndSurvived) {
    PlatformLogCapture log;
    XvfbDisplay xvfb(320, 240);
    ASSERT_TRUE(xvfb.started());
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", xvfb.name().toLocal8Bit());
    const auto synthesis = IInputSynthesis::create();
    std::atomic<int> rounds{0};
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> lastResult{1};
    std::thread injecting([&] {
        while (!stop.load()) {
            lastResult.store(synthesis->SendInput(std::vector{TInputRecord::KeyDown('A'), TInputRecord::KeyUp('A'),
                                                              TInputRecord::Mouse(MouseFlags::Wheel, 0, 0, 120),
                                                              TInputRecord::Unicode(U'é', false),
                                                              TInputRecord::Unicode(U'é', true)}));
            ++rounds;
        }
    });
    while (rounds.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    xvfb.kill();
    const int atKill = rounds.load();
    while (rounds.load() < atKill + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.store(true);
    injecting.join();
    EXPECT_EQ(lastResult.load(), 0u);
    EXPECT_EQ(synthesis->VkKeyScan(U'a'), -1);
    EXPECT_TRUE(log.text().contains(QStringLiteral("went away"))) << log.text().toStdString();
    qputenv("DISPLAY", saved);
}

}  // namespace
