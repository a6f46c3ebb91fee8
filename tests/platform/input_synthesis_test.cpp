#include "platform/input_synthesis.h"

#include "tests/support/platform_log_capture.h"
#include "tests/support/x_input_probe_test.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <xkbcommon/xkbcommon.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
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
    // Key codes with no keysym on any level: the codes a character can borrow.
    size_t FreeKeycodes() {
        Display* x = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        int minKeycode = 0, maxKeycode = 0, width = 0;
        XDisplayKeycodes(x, &minKeycode, &maxKeycode);
        XFree(XGetKeyboardMapping(x, KeyCode(minKeycode), 1, &width));
        XCloseDisplay(x);
        const std::vector<KeySym> map = CoreMap();
        size_t free = 0;
        for (size_t row = 0; row + size_t(width) <= map.size(); row += size_t(width))
            free += std::all_of(map.begin() + ptrdiff_t(row), map.begin() + ptrdiff_t(row) + width,
                                [](KeySym s) { return s == NoSymbol; });
        return free;
    }
    bool NoKeyDown() {
        Display* x = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        char keys[32];
        XQueryKeymap(x, keys);
        XCloseDisplay(x);
        return std::all_of(std::begin(keys), std::end(keys), [](char c) { return c == 0; });
    }

    std::shared_ptr<IInputSynthesis> Synthesis = IInputSynthesis::create();
};

// An X client too busy to read its input for a while: it takes the key events of the window that
// has the focus, leaves them queued, and when it finally reads them, looks each one up in the
// keyboard map the server has at that moment.
class LateKeyReader {
public:
    explicit LateKeyReader(const QString& display) : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(FDisplay, &focus, &revert);
        XSelectInput(FDisplay, focus, KeyPressMask | KeyReleaseMask);
        XSync(FDisplay, False);
    }
    ~LateKeyReader() { XCloseDisplay(FDisplay); }
    LateKeyReader(const LateKeyReader&) = delete;
    LateKeyReader& operator=(const LateKeyReader&) = delete;

    // The characters of the presses typed since the reader was made, read one second after this
    // call and waiting (generously) for `presses` of them.
    std::u32string ReadLate(size_t presses) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::vector<XKeyEvent> pressed;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pressed.size() < presses && std::chrono::steady_clock::now() < deadline) {
            XSync(FDisplay, False);
            while (XPending(FDisplay) > 0) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type == KeyPress)
                    pressed.push_back(event.xkey);
            }
            if (pressed.size() < presses)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XkbDescPtr now = XkbGetMap(FDisplay, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        std::u32string text;
        for (const XKeyEvent& e : pressed) {
            unsigned int consumed = 0;
            KeySym keysym = NoSymbol;
            XkbTranslateKeyCode(now, KeyCode(e.keycode), e.state, &consumed, &keysym);
            if (const char32_t c = xkb_keysym_to_utf32(uint32_t(keysym)))
                text.push_back(c);
        }
        XkbFreeKeyboard(now, 0, True);
        return text;
    }

private:
    Display* FDisplay;
};

// Down and up of each character, as character records.
std::vector<TInputRecord> Typed(const std::u32string& text) {
    std::vector<TInputRecord> records;
    for (const char32_t c : text) {
        records.push_back(TInputRecord::Unicode(c, false));
        records.push_back(TInputRecord::Unicode(c, true));
    }
    return records;
}

// That many characters no layout of the tests has a key for, from U+0100 on.
std::u32string DistinctCharacters(size_t count) {
    std::u32string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(char32_t(0x100 + i));
    return text;
}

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
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters() == U"@"; }))
        << Probe->Described();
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
    // The ways an injection ends, each on the thread that typed.
    enum class TEnd { Ended, SynthesisDestroyed, ThreadEnds };
    const struct {
        TEnd end;
        std::vector<TInputRecord> records;
        std::u32string text;
    } cases[] = {
        {TEnd::Ended, Typed(U"aé€😀é"), U"aé€😀é"},
        {TEnd::SynthesisDestroyed, Typed(U"ñé"), U"ñé"},
        {TEnd::ThreadEnds, Typed(U"€ñ"), U"€ñ"},
        // A key still down when the injection ends goes up before its code is given back.
        {TEnd::Ended, Then(Typed(U"é"), {TInputRecord::Unicode(U'ñ', false)}), U"éñ"},
        {TEnd::SynthesisDestroyed, {TInputRecord::Unicode(U'€', false)}, U"€"},
        {TEnd::ThreadEnds, {TInputRecord::Unicode(U'é', false)}, U"é"},
    };
    for (const auto& c : cases) {
        const std::string at = "case " + std::to_string(&c - cases);
        Probe->Clear();
        std::shared_ptr<IInputSynthesis> synthesis = IInputSynthesis::create();
        std::promise<void> end;
        std::thread injecting([&, ending = end.get_future()] {
            EXPECT_EQ(synthesis->SendInput(c.records), c.records.size()) << at;
            ending.wait();
            if (c.end == TEnd::Ended)
                synthesis->EndInjection();
            else if (c.end == TEnd::SynthesisDestroyed)
                synthesis.reset();
            // The thread keeps its injection until it returns.
            if (c.end != TEnd::ThreadEnds) {
                EXPECT_EQ(CoreMap(), before) << at;
            }
        });
        EXPECT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= c.text.size(); }));
        EXPECT_EQ(Probe->TypedCharacters(), c.text) << at;
        EXPECT_NE(CoreMap(), before) << at << ": the codes stay lent while the injection lasts";
        end.set_value();
        injecting.join();
        EXPECT_EQ(CoreMap(), before) << at;
        EXPECT_TRUE(NoKeyDown()) << at;
    }
}

TEST_F(InputSynthesisTest, AClientThatReadsLateReadsExactlyWhatWasTyped) {
    Layout("us");
    const std::u32string asManyAsFreeCodes = DistinctCharacters(FreeKeycodes());
    // The text, and whether each record goes in a call of its own (as a controller's keys come).
    const struct {
        std::u32string text;
        bool callEach;
    } cases[] = {
        {U"é", false},
        {U"aéb€é😀ñéé", false},
        {U"aéb€é😀ñéé", true},  // the characters of the case before keep their codes
        {asManyAsFreeCodes + asManyAsFreeCodes, true},
    };
    for (const auto& c : cases) {
        LateKeyReader reader(Xvfb.name());
        const std::vector<TInputRecord> records = Typed(c.text);
        if (c.callEach) {
            for (const TInputRecord& record : records)
                EXPECT_EQ(Synthesis->SendInput({&record, 1}), 1u);
        } else {
            EXPECT_EQ(Synthesis->SendInput(records), records.size());
        }
        const std::u32string read = reader.ReadLate(c.text.size());
        EXPECT_TRUE(read == c.text) << "case " << (&c - cases) << ": " << read.size() << " of " << c.text.size();
        EXPECT_TRUE(NoKeyDown());
    }
}

// Once every free code is lent, the next character takes the code used longest ago: a character
// typed again and again keeps its own.
TEST_F(InputSynthesisTest, MoreCharactersThanFreeCodesTakeTheCodeUsedLongestAgo) {
    Layout("us");
    const std::vector<KeySym> before = CoreMap();
    const size_t free = FreeKeycodes();
    ASSERT_GT(free, 2u);
    const std::u32string first = DistinctCharacters(free);
    const std::u32string more = DistinctCharacters(free + 5).substr(free);
    const char32_t kept = first[0];
    std::u32string typed;
    // Each step waits until the window has read it, as a live client does before a code changes.
    const auto type = [&](const std::u32string& text) {
        typed += text;
        EXPECT_EQ(Synthesis->SendInput(Typed(text)), 2 * text.size());
        Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= typed.size(); });
    };
    Probe->Clear();
    type(first);
    for (const char32_t c : more)
        type(std::u32string{kept, c});
    EXPECT_TRUE(Probe->TypedCharacters() == typed)
        << Probe->TypedCharacters().size() << " of " << typed.size() << "\n" << Probe->Described();
    std::vector<unsigned int> keptOn;
    for (const XProbeEvent& e : Probe->Events())
        if (e.Kind == Kind::KeyDown && e.Character == kept)
            keptOn.push_back(e.Keycode);
    EXPECT_EQ(keptOn, std::vector<unsigned int>(more.size() + 1, keptOn.front()));
    Synthesis->EndInjection();
    EXPECT_EQ(CoreMap(), before);
    EXPECT_TRUE(NoKeyDown());
}

// A lent code is no key of the layout: a letter lent one keeps its own key and its Shift level.
TEST_F(InputSynthesisTest, TheLayoutsKeysStayTheirsWhileCodesAreLent) {
    Layout("us");
    Probe->Clear();
    EXPECT_EQ(Synthesis->SendInput(Typed(U"AÉ")), 4u);
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters() == U"AÉ"; }))
        << Probe->Described();
    EXPECT_EQ(Synthesis->VkKeyScan(U'A'), 'A' | KeyScanBits::Shift);
    EXPECT_EQ(Synthesis->VkKeyScan(U'É'), -1);
    EXPECT_EQ(Press(Tap('A'), 1), std::vector<unsigned long>{XK_a});
}

// A new layout replaces the whole map, lent codes with it: what it put there stays, and the
// characters are lent codes afresh.
TEST_F(InputSynthesisTest, ANewLayoutKeepsItsKeysAndCharactersStillArrive) {
    Layout("us");
    Probe->Clear();
    EXPECT_EQ(Synthesis->SendInput(Typed(U"é")), 2u);
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters() == U"é"; }))
        << Probe->Described();
    Layout("de");
    const std::vector<KeySym> german = CoreMap();
    LateKeyReader reader(Xvfb.name());
    EXPECT_EQ(Synthesis->SendInput(Typed(U"éa")), 4u);
    EXPECT_TRUE(reader.ReadLate(2) == U"éa");
    Synthesis->EndInjection();
    EXPECT_EQ(CoreMap(), german);
    EXPECT_TRUE(NoKeyDown());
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
