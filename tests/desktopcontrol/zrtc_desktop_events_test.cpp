#include "desktopcontrol/zrtc_desktop_events.h"

#include "foundation/secure_attention_sequence.h"
#include "platform/local_input_lock.h"
#include "tests/support/fake_policy_values.h"
#include "tests/support/fake_secure_attention_sender.h"
#include "tests/support/recording_input_synthesis.h"
#include "tests/support/x_input_probe_test.h"

#include <gtest/gtest.h>
#include <vector>
// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Batch = RecordingInputSynthesis::Batch;
using Kind = XProbeEvent::TKind;

TInputRecord Down(uint16_t key, bool extended = false) { return TInputRecord::KeyDown(key, extended); }
TInputRecord Up(uint16_t key, bool extended = false) { return TInputRecord::KeyUp(key, extended); }
TInputRecord LevelThree(bool up) { return TInputRecord::LevelThree(up); }

// The operations over a synthesis that records what it is handed; each test starts with every
// modifier up.
class DesktopEventsSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Synthesis->SetKeyScan(U'a', 'A');
        Synthesis->SetKeyScan(U'A', 'A' | KeyScanBits::Shift);
        Synthesis->SetKeyScan(U'@', 'Q' | KeyScanBits::Ctrl | KeyScanBits::Alt);
    }
    std::shared_ptr<RecordingInputSynthesis> Synthesis = std::make_shared<RecordingInputSynthesis>();
    TZRTCDesktopEvents Events{Synthesis};
};

TEST_F(DesktopEventsSequenceTest, OnlyTheGenericShiftCtrlAndAltAreRemembered) {
    Events.DE_KeyDown(16);
    Events.DE_KeyDown(16);
    EXPECT_EQ(Synthesis->Records(), Batch{Down(16)}) << "Shift down twice is one press";
    EXPECT_TRUE(Events.DE_ShiftState());

    Synthesis->Clear();
    Events.DE_KeyUp(17);
    EXPECT_TRUE(Synthesis->Records().empty()) << "an up of a Ctrl not held sends nothing";

    Events.DE_KeyDown(160);
    Events.DE_KeyDown(160);
    Events.DE_KeyDown(163);
    EXPECT_EQ(Synthesis->Records(), (Batch{Down(160), Down(160), Down(163, true)})) << "160 always goes";
    Events.DE_KeyUp(16);
    EXPECT_FALSE(Events.DE_ShiftState());
}

TEST_F(DesktopEventsSequenceTest, CharacterPathsPressWhatTheCharacterNeedsAndPutTheModifiersBack) {
    const struct {
        const char* name;
        std::function<void(TZRTCDesktopEvents&)> run;
        std::vector<Batch> batches;
    } cases[] = {
        {"CharKeyDown A", [](auto& e) { e.DE_CharKeyDown(QChar(u'A'), 0); },
         {{Down(16)}, {Down('A')}, {Up(16)}}},
        {"CharKeyDown @ is AltGr without Ctrl and Alt", [](auto& e) { e.DE_CharKeyDown(QChar(u'@'), 0); },
         {{LevelThree(false), Down('Q'), LevelThree(true)}}},
        {"CharKeyUp A leaves the modifiers", [](auto& e) { e.DE_CharKeyUp(QChar(u'A'), 0); }, {{Up('A')}}},
        {"missing with fallback 46 down", [](auto& e) { e.DE_CharKeyDown(QChar(u'é'), 46); }, {}},
        {"missing with fallback 46 up", [](auto& e) { e.DE_CharKeyUp(QChar(u'é'), 46); }, {{Up(46, true)}}},
        {"missing with fallback 160 up", [](auto& e) { e.DE_CharKeyUp(QChar(u'é'), 160); }, {}},
        {"TypeText fallback 0 skips", [](auto& e) { e.DE_TypeText(QStringLiteral("éa"), 0); },
         {{Down('A'), Up('A')}}},
        {"TypeText fallback 65", [](auto& e) { e.DE_TypeText(QStringLiteral("é"), 65); }, {{Down(65), Up(65)}}},
        {"CharPress A", [](auto& e) { e.DE_CharPress(QChar(u'A')); }, {{Down(16)}, {Down('A')}}},
        {"CharRelease @", [](auto& e) { e.DE_CharRelease(QChar(u'@')); }, {{Up('Q'), LevelThree(true)}}},
        {"TypeText @ taps AltGr around the key", [](auto& e) { e.DE_TypeText(QStringLiteral("@"), 0); },
         {{LevelThree(false), Down('Q'), Up('Q'), LevelThree(true)}}},
        {"PressChar a with Win", [](auto& e) { e.DE_PressChar(QChar(u'a'), {.Win = true}); },
         {{Down(91), Down('A'), Up('A'), Up(91)}}},
        {"PressChar A while the controller holds Shift", [](auto& e) { e.DE_PressChar(QChar(u'A'), {.Shift = true}); },
         {{Down(16), Down('A'), Up('A')}}},
        {"PressKeyCode Alt goes down left and up generic",
         [](auto& e) { e.DE_PressKeyCode('X', {.Alt = true}); }, {{Down(164), Down('X'), Up('X'), Up(18)}}},
        {"PressKeyCode navigation alone", [](auto& e) { e.DE_PressKeyCode(37, {.Ctrl = true}); },
         {{Down(37), Up(37)}}},
        {"PressKeyCode -1", [](auto& e) { e.DE_PressKeyCode(-1, {}); }, {}},
        {"PressAltCode", [](auto& e) { e.DE_PressAltCode(QStringLiteral("aé")); },
         {{Down(164), Down('A'), Up('A'), Down(255), Up(255), Up(164)}}},
    };
    for (const auto& c : cases) {
        Synthesis->Clear();
        c.run(Events);
        EXPECT_EQ(Synthesis->Batches(), c.batches) << c.name;
        EXPECT_FALSE(Events.DE_ShiftState() || Events.DE_CtrlState() || Events.DE_AltState()) << c.name;
    }
}

TEST_F(DesktopEventsSequenceTest, CharPressLetsGoOfRememberedModifiersTheCharacterDoesNotNeed) {
    Events.DE_KeyDown(17);
    Events.DE_KeyDown(16);
    Synthesis->Clear();
    Events.DE_CharPress(QChar(u'a'));
    EXPECT_EQ(Synthesis->Batches(), (std::vector<Batch>{{Up(16), Up(17)}, {Down('A')}}));
}

TEST_F(DesktopEventsSequenceTest, AControllerKeysReleaseLetsGoOfWhatItsPressPressedInAnyOrder) {
    Synthesis->SetKeyScan(U'B', 'B' | KeyScanBits::Shift);
    Events.PressControllerCharacter('Q', QChar(u'@'));
    EXPECT_TRUE(Events.ReleaseControllerKey('Q'));
    EXPECT_EQ(Synthesis->Batches(), (std::vector<Batch>{{LevelThree(false)}, {Down('Q')}, {Up('Q'), LevelThree(true)}}));

    // Two capitals rolled over: the Shift the first one pressed stays down until the second goes.
    Synthesis->Clear();
    Events.PressControllerCharacter('A', QChar(u'A'));
    Events.PressControllerCharacter('B', QChar(u'B'));
    Events.ReleaseControllerKey('A');
    Events.ReleaseControllerKey('B');
    EXPECT_EQ(Synthesis->Batches(), (std::vector<Batch>{{Down(16)}, {Down('A')}, {Down('B')}, {Up('A')}, {Up('B'), Up(16)}}));

    // A character without a key here is typed whole on its press; its release has nothing to do.
    Synthesis->Clear();
    Events.PressControllerCharacter(0xDE, QChar(u'ä'));
    EXPECT_TRUE(Events.ReleaseControllerKey(0xDE));
    EXPECT_EQ(Synthesis->Batches(), (std::vector<Batch>{{TInputRecord::Unicode(U'ä', false), TInputRecord::Unicode(U'ä', true)}}));
    EXPECT_FALSE(Events.ReleaseControllerKey('C')) << "a key never pressed";
}

TEST_F(DesktopEventsSequenceTest, UnicodeTextResetsTheModifiersAndJoinsSurrogatePairs) {
    Events.DE_KeyDown(16);
    Events.DE_KeyDown(18);
    Synthesis->SetCapsLock(true);
    Synthesis->Clear();
    // "a", a lone low surrogate, U+1F600 as a pair, a lone high surrogate at the end.
    const QString text = QStringLiteral("a") + QChar(0xDE00) + QString::fromUcs4(U"😀", 1) + QChar(0xD83D);
    Events.DE_TypeUnicodeText(text);
    const std::vector<Batch> expected{
        {Up(18)}, {Up(17)}, {Up(16)}, {Down(20)}, {Up(20)},
        {TInputRecord::Unicode(U'a', false), TInputRecord::Unicode(U'a', true), TInputRecord::Unicode(U'😀', false),
         TInputRecord::Unicode(U'😀', true)}};
    EXPECT_EQ(Synthesis->Batches(), expected);
    EXPECT_FALSE(Events.DE_ShiftState() || Events.DE_AltState());

    Synthesis->Clear();
    Events.DE_TypeUnicodeText(QString());
    EXPECT_TRUE(Synthesis->Batches().empty());
}

TEST_F(DesktopEventsSequenceTest, SpecialKeysAndTheMouse) {
    const struct {
        const char* name;
        std::function<void(TZRTCDesktopEvents&)> run;
        std::vector<Batch> batches;
    } cases[] = {
        {"WinTab", [](auto& e) { e.DE_WinTab(); }, {{Down(91)}, {Down(9)}, {Up(9)}, {Up(91)}}},
        {"ShowDesktop", [](auto& e) { e.DE_ShowDesktop(); }, {{Down(91)}, {Down(68)}, {Up(68)}, {Up(91)}}},
        {"LockWorkstation", [](auto& e) { e.DE_LockWorkstation(); }, {{Down(91)}, {Down(76)}, {Up(76)}, {Up(91)}}},
        {"AltTab", [](auto& e) { e.DE_AltTab(); }, {{Down(164), Down(9), Up(9)}}},
        {"ReleaseSpecialKeys", [](auto& e) { e.DE_ReleaseSpecialKeys(); },
         {{Up(92)}, {Up(164)}, {Up(9)}, {Up(17)}, {Up(16)}}},
        {"SystemButton", [](auto& e) { e.DE_SystemButtonDown(TSystemButton::SYB_WIN); e.DE_SystemButtonUp(TSystemButton::SYB_ALT); },
         {{Down(92)}, {Up(18)}}},
        {"MouseMove with Ctrl", [](auto& e) { e.DE_MouseMoveEx(900, 20, {.Ctrl = true}); },
         {{Down(17), TInputRecord::Mouse(MouseFlags::Move | MouseFlags::Absolute, 900, 20)}}},
        {"MouseDown with Shift and Alt", [](auto& e) { e.DE_MouseDownEX(TMouseButton::Right, 5, 5, {.Shift = true, .Alt = true}); },
         {{Down(16), Down(164), TInputRecord::Mouse(MouseFlags::RightDown)}}},
        {"MouseUp with Shift and Alt", [](auto& e) { e.DE_MouseUpEX(TMouseButton::Right, 5, 5, {.Shift = true, .Alt = true}); },
         {{TInputRecord::Mouse(MouseFlags::RightUp), Up(16), Up(164)}}},
        {"Wheel", [](auto& e) { e.DE_MouseWheelEx(1, 2, -240); }, {{TInputRecord::Mouse(MouseFlags::Wheel, 0, 0, -240)}}},
        {"DblClick", [](auto& e) { e.DE_MouseDblClick_CurrentPos(-1, -1); },
         {{TInputRecord::Mouse(MouseFlags::LeftDown), TInputRecord::Mouse(MouseFlags::LeftUp),
           TInputRecord::Mouse(MouseFlags::LeftDown), TInputRecord::Mouse(MouseFlags::LeftUp)}}},
        {"Click", [](auto& e) { e.DE_MouseClick(TMouseButton::Middle, -1, -1); },
         {{TInputRecord::Mouse(MouseFlags::MiddleDown), TInputRecord::Mouse(MouseFlags::MiddleUp)}}},
    };
    for (const auto& c : cases) {
        Synthesis->Clear();
        c.run(Events);
        EXPECT_EQ(Synthesis->Batches(), c.batches) << c.name;
    }
}

TEST_F(DesktopEventsSequenceTest, InjectingInputIsRaisedAroundEachCallOnly) {
    std::vector<bool> seen;
    Synthesis->SetOnSend([&] { seen.push_back(Events.Injecting()); });
    Events.DE_CharKeyDown(QChar(u'A'), 0);
    EXPECT_EQ(seen, std::vector<bool>(3, true));
    EXPECT_FALSE(Events.Injecting());
}

TEST_F(DesktopEventsSequenceTest, CtrlAltDelGoesThroughTheSecureAttentionSequence) {
    FakeSecureAttentionSender sender;
    FakePolicyValues policy;
    SetSecureAttentionPlatform(&sender, &policy);
    Events.DE_CtrlAltDel(true);
    Events.DE_CtrlAltDel(false);
    SetSecureAttentionPlatform(nullptr, nullptr);
    EXPECT_TRUE(sender.calls.contains(QStringLiteral("send %1 0x208").arg(sender.consoleSession)))
        << sender.calls.join(u',').toStdString();
    EXPECT_TRUE(sender.calls.contains(QStringLiteral("send %1 0x208").arg(sender.ownSession)));
    EXPECT_TRUE(Synthesis->Batches().empty());
}

// The same operations over XTest, read back by an X client.
class DesktopEventsOnXTest : public XInputProbeTest {
protected:
    void SetUp() override {
        XInputProbeTest::SetUp();
        X = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        ASSERT_NE(X, nullptr);
    }
    void TearDown() override {
        if (X)
            XCloseDisplay(X);
        XInputProbeTest::TearDown();
    }
    bool NoKeyDown() {
        char keys[32];
        XQueryKeymap(X, keys);
        return std::all_of(std::begin(keys), std::end(keys), [](char c) { return c == 0; });
    }

    Display* X = nullptr;
    TZRTCDesktopEvents Events{IInputSynthesis::create()};
};

TEST_F(DesktopEventsOnXTest, KeyCodesAndCharactersArriveAsTheLayoutTypesThem) {
    const struct {
        const char* layout;
        std::function<void(TZRTCDesktopEvents&)> run;
        std::vector<unsigned long> keysyms;
    } cases[] = {
        {"us", [](auto& e) { e.DE_KeyDown('Z'); e.DE_KeyUp('Z'); }, {XK_z}},
        {"us", [](auto& e) { e.DE_KeyDown(16); e.DE_KeyDown('A'); e.DE_KeyUp('A'); e.DE_KeyUp(16); }, {XK_Shift_L, XK_A}},
        {"us", [](auto& e) { e.DE_CharKeyDown(QChar(u'@'), 0); e.DE_CharKeyUp(QChar(u'@'), 0); }, {XK_Shift_L, XK_at}},
        {"de", [](auto& e) { e.DE_KeyDown('Z'); e.DE_KeyUp('Z'); }, {XK_z}},
        {"de", [](auto& e) { e.DE_KeyDown('Y'); e.DE_KeyUp('Y'); }, {XK_y}},
        {"de", [](auto& e) { e.DE_CharKeyDown(QChar(u'A'), 0); e.DE_CharKeyUp(QChar(u'A'), 0); }, {XK_Shift_L, XK_A}},
        // The AltGr level with AltGr alone: a Ctrl or Alt around it would be a shortcut's.
        {"de", [](auto& e) { e.DE_CharKeyDown(QChar(u'@'), 0); e.DE_CharKeyUp(QChar(u'@'), 0); },
         {XK_ISO_Level3_Shift, XK_at}},
        {"de", [](auto& e) { e.DE_TypeText(QStringLiteral("|z"), 0); }, {XK_ISO_Level3_Shift, XK_bar, XK_z}},
        {"de", [](auto& e) { e.DE_CharPress(QChar(u'@')); e.DE_CharRelease(QChar(u'@')); },
         {XK_ISO_Level3_Shift, XK_at}},
    };
    for (const auto& c : cases) {
        Layout(c.layout);
        Probe->Clear();
        c.run(Events);
        Probe->WaitFor([&](const auto&) { return Probe->PressedKeysyms().size() >= c.keysyms.size(); });
        EXPECT_EQ(Probe->PressedKeysyms(), c.keysyms) << c.layout << " case " << (&c - cases);
        EXPECT_TRUE(NoKeyDown()) << c.layout << " case " << (&c - cases);
    }
}

TEST_F(DesktopEventsOnXTest, UnicodeTextArrivesExactlyWithCapsLockOffAndTheMapAsBefore) {
    Layout("us");
    int minKeycode = 0, maxKeycode = 0, width = 0;
    XDisplayKeycodes(X, &minKeycode, &maxKeycode);
    const auto coreMap = [&] {
        KeySym* map = XGetKeyboardMapping(X, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &width);
        std::vector<KeySym> copy(map, map + size_t(maxKeycode - minKeycode + 1) * size_t(width));
        XFree(map);
        return copy;
    };
    const std::vector<KeySym> before = coreMap();
    Events.DE_KeyDown(16);
    Events.DE_SendKey(20, true);  // Caps Lock on
    Events.DE_SendKey(20, false);
    Probe->Clear();

    Events.DE_TypeUnicodeText(QString::fromUcs4(U"aé€😀", 4));
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 4; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"aé€😀");
    for (const XProbeEvent& e : Probe->Events()) {
        if (e.Kind == Kind::KeyDown && e.Character != 0)
            EXPECT_EQ(e.State & (ShiftMask | LockMask | ControlMask | Mod1Mask), 0u) << uint32_t(e.Character);
    }
    XkbStateRec state{};
    XkbGetState(X, XkbUseCoreKbd, &state);
    EXPECT_EQ(state.locked_mods & LockMask, 0);
    EXPECT_TRUE(NoKeyDown());
    Events.EndInjection();
    EXPECT_EQ(coreMap(), before);
}

TEST_F(DesktopEventsOnXTest, AltTabTwiceThenTheReleaseLeavesNoKeyDown) {
    Events.DE_AltTab();
    Events.DE_AltTab();
    char keys[32];
    XQueryKeymap(X, keys);
    EXPECT_FALSE(NoKeyDown()) << "Alt stays down between the two";
    Events.DE_ReleaseSpecialKeys();
    EXPECT_TRUE(NoKeyDown());
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->PressedKeysyms().size() >= 3; }));
    EXPECT_EQ(Probe->PressedKeysyms(), (std::vector<unsigned long>{XK_Alt_L, XK_Tab, XK_Tab}));
}

TEST_F(DesktopEventsOnXTest, TheMouseMovesClicksAndScrollsInTheClientWindow) {
    Events.DE_MouseMoveEx(600, 400, {});
    Events.DE_MouseClick(TMouseButton::Left, -1, -1);
    Events.DE_MouseWheelEx(0, 0, 60);
    Events.DE_MouseWheelEx(0, 0, 60);
    Events.DE_MouseDblClick_CurrentPos(-1, -1);
    ASSERT_TRUE(Probe->WaitFor([](const std::vector<XProbeEvent>& events) {
        return std::count_if(events.begin(), events.end(), [](const XProbeEvent& e) { return e.Kind == Kind::ButtonUp; }) >= 4;
    }));
    std::vector<unsigned int> presses;
    for (const XProbeEvent& e : Probe->Events()) {
        if (e.Kind != Kind::ButtonDown)
            continue;
        presses.push_back(e.Button);
        EXPECT_EQ(e.RootX, 600);
        EXPECT_EQ(e.RootY, 400);
    }
    EXPECT_EQ(presses, (std::vector<unsigned int>{1, 4, 1, 1}));
}

TEST_F(DesktopEventsOnXTest, WithTheLocalInputLockedEveryOperationStillArrives) {
    Layout("de");
    const auto lock = ILocalInputLock::create();
    ASSERT_TRUE(lock->lock(Xvfb.name()));
    Events.DE_CharPress(QChar(u'@'));
    Events.DE_CharRelease(QChar(u'@'));
    Events.DE_TypeUnicodeText(QStringLiteral("é"));
    Events.DE_AltTab();
    Events.DE_ReleaseSpecialKeys();
    Events.DE_MouseMoveEx(300, 200, {});
    Events.DE_MouseClick(TMouseButton::Left, -1, -1);
    ASSERT_TRUE(Probe->WaitFor([](const std::vector<XProbeEvent>& events) {
        return !events.empty() && events.back().Kind == Kind::ButtonUp;
    }));
    EXPECT_EQ(Probe->TypedCharacters(), U"@é\t");
    EXPECT_TRUE(NoKeyDown());
    lock->unlock();
}

}  // namespace
