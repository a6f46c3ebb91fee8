// The desktop event queue with the process's own services (XTest on the session's display, the
// display's keyboard layout), read back by an ordinary X client.

#include "desktopcontrol/desktop_event_thread.h"
#include "desktopcontrol/zrtc_desktop_events.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/desktop_event_services_over_control.h"
#include "tests/support/fake_peer.h"
#include "tests/support/null_desktop_control.h"
#include "tests/support/poll_until.h"
#include "tests/support/x_command.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/xvfb_display.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <mutex>
#include <thread>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using Kind = XProbeEvent::TKind;

// Two monitors side by side; the right one, at 1280,0, is streamed.
class RightMonitorControl final : public NullDesktopControl {
public:
    QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) override { return {X + 1280, Y}; }
    void WriteLog(const QString& msg, bool, bool) override {
        std::lock_guard lock(FLock);
        lines.append(msg);
    }
    std::mutex FLock;
    QStringList lines;
};

class DesktopEventQueueOnXTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        SavedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", Xvfb.name().toLocal8Bit());
        Probe = std::make_unique<XInputProbe>(Xvfb.name(), 2560, 1080);
        ASSERT_TRUE(Probe->opened());
        X = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        ASSERT_NE(X, nullptr);
        // The process's services, but the worker stays on this test's display: the attachment
        // would keep a display an earlier test made, or pick the lowest one that answers.
        TDesktopEventServices services = OverControl(TDesktopEventServices::Default(), Control);
        services.AttachToInputDesktop = [events = services.Events] { events->EnsureThreadConnection(); };
        Queue = std::make_unique<TTDesktopEvent>(services);
    }
    void TearDown() override {
        Queue.reset();
        if (X)
            XCloseDisplay(X);
        Probe.reset();
        qputenv("DISPLAY", SavedDisplay);
    }
    void Layout(const char* name) {
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("setxkbmap"), {QString::fromLatin1(name)}));
    }
    // Queues the messages and waits until the worker has interpreted them.
    void Send(std::initializer_list<const char*> Messages) {
        const int64_t target = Queue->Counter() + int64_t(Messages.size());
        for (const char* message : Messages)
            Queue->DoEvent(QString::fromUtf8(message), QStringLiteral("c1"), message[0] == '{');
        ASSERT_TRUE(PollUntil([&] { return Queue->Counter() >= target; },
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(30)));
    }
    bool NoKeyDown() {
        char keys[32];
        XQueryKeymap(X, keys);
        return std::all_of(std::begin(keys), std::end(keys), [](char c) { return c == 0; });
    }
    std::vector<KeySym> CoreMap() {
        int minKeycode = 0, maxKeycode = 0, width = 0;
        XDisplayKeycodes(X, &minKeycode, &maxKeycode);
        KeySym* map = XGetKeyboardMapping(X, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &width);
        std::vector<KeySym> copy(map, map + size_t(maxKeycode - minKeycode + 1) * size_t(width));
        XFree(map);
        return copy;
    }
    QPoint Pointer() {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        XQueryPointer(X, DefaultRootWindow(X), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
        return {rootX, rootY};
    }

    XvfbDisplay Xvfb{2560, 1080};
    QByteArray SavedDisplay;
    std::unique_ptr<XInputProbe> Probe;
    Display* X = nullptr;
    std::shared_ptr<RightMonitorControl> Control = std::make_shared<RightMonitorControl>();
    std::unique_ptr<TTDesktopEvent> Queue;
};

TEST_F(DesktopEventQueueOnXTest, MouseMessagesLandOnTheStreamedMonitor) {
    Send({"|Mouse|Move|100|200|1920|1080|0|0|0"});
    EXPECT_EQ(Pointer(), QPoint(1380, 200));
    Send({"|Mouse|Down|10|20|Left|1920|1080|0|1|0|", "|Mouse|Up|10|20|Left|1920|1080|0|1|0|"});
    ASSERT_TRUE(Probe->WaitFor([](const auto& events) {
        return std::any_of(events.begin(), events.end(), [](const XProbeEvent& e) { return e.Kind == Kind::ButtonUp; });
    }));
    for (const XProbeEvent& e : Probe->Events()) {
        if (e.Kind == Kind::ButtonDown) {
            EXPECT_EQ(QPoint(e.RootX, e.RootY), QPoint(1380, 200)) << "the button goes where the pointer is";
            EXPECT_TRUE(e.State & ControlMask) << "Ctrl is held around a Ctrl+click";
        }
    }
    Send({"|Key|Down|17||US|", "|Key|Up|17||US|"});
    EXPECT_TRUE(NoKeyDown());
}

TEST_F(DesktopEventQueueOnXTest, SimulateInputTypesTheTextExactly) {
    Layout("us");
    Send({R"({"Command":"SimulateInput","Value":"héllo 😀","KeyboardLayout":"00000407"})"});
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 7; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"héllo 😀");
    EXPECT_TRUE(NoKeyDown());
}

TEST_F(DesktopEventQueueOnXTest, PipeFromAnotherLayoutPressesTheHostsBarWithItsAltGr) {
    Layout("de");
    Send({"|PipeDown|220|00000409|", "|PipeUp|220|00000409|"});
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) {
        const auto typed = Probe->TypedCharacters();
        return typed.find(U'|') != std::u32string::npos;
    }));
    const std::vector<unsigned long> keysyms = Probe->PressedKeysyms();
    const auto bar = std::find(keysyms.begin(), keysyms.end(), static_cast<unsigned long>(XK_bar));
    ASSERT_NE(bar, keysyms.end());
    EXPECT_NE(std::find(keysyms.begin(), bar, static_cast<unsigned long>(XK_ISO_Level3_Shift)), bar)
        << "AltGr goes down before the key of the bar";
    ASSERT_TRUE(PollUntil([&] { return NoKeyDown(); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                          std::chrono::seconds(10)));
}

TEST_F(DesktopEventQueueOnXTest, KeyStdFromAnotherLayoutTypesTheCharacterAndFromTheHostsTheKeyCode) {
    Layout("de");
    // On a German host the key of Windows code 89 ('Y') types "y"; a us controller's "z" is the same
    // key there but must arrive as "z".
    Send({"|KeySTD|Down|89|z|00000409", "|KeySTD|Up|89|z|00000409", "|KeySTD|Down|89|y|00000407",
          "|KeySTD|Up|89|y|00000407"});
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 2; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"zy");
    EXPECT_TRUE(NoKeyDown());
}

// A controller's layout as its viewer names it in the keyboard texts.
struct ControllerLayout {
    const char* id;
    const char* name;
};
const ControllerLayout kUsController{"00000409", "US"};
const ControllerLayout kDeController{"00000407", "GR"};

// The texts a viewer writes for one key: its modifiers by key code ("Key"), every other key with
// the character it typed there ("KeySTD" for letters and digits, "KeySPE" for the rest).
std::string ModifierKey(const ControllerLayout& L, const char* Direction, int Key) {
    return "|Key|" + std::string(Direction) + "|" + std::to_string(Key) + "||" + L.name + "|";
}
std::string CharacterKey(const ControllerLayout& L, const char* Direction, int Key, const char* Character) {
    const bool letterOrDigit = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
    return std::string(letterOrDigit ? "|KeySTD|" : "|KeySPE|") + Direction + "|" + std::to_string(Key) + "|" +
           Character + "|" + L.id;
}
// One key pressed and released, with the character the key typed.
std::vector<std::string> Tap(const ControllerLayout& L, int Key, const char* Character) {
    return {CharacterKey(L, "Down", Key, Character), CharacterKey(L, "Up", Key, Character)};
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> Parts) {
    std::vector<std::string> all;
    for (const auto& part : Parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
constexpr int kShift = 16, kAltGr = 165;

TEST_F(DesktopEventQueueOnXTest, TextTypedOnEitherLayoutArrivesExactlyAndLeavesNoKeyDown) {
    const auto& us = kUsController;
    const auto& de = kDeController;
    // AltGr+Q on a German keyboard, let go of in both orders; the key's own release names the
    // character the key types at that moment ("q" once AltGr is up).
    const auto altGrQ = [](const ControllerLayout& L, bool AltGrFirst) {
        return Join({{ModifierKey(L, "Down", kAltGr), CharacterKey(L, "Down", 'Q', "@")},
                     AltGrFirst ? std::vector{ModifierKey(L, "Up", kAltGr), CharacterKey(L, "Up", 'Q', "q")}
                                : std::vector{CharacterKey(L, "Up", 'Q', "@"), ModifierKey(L, "Up", kAltGr)}});
    };
    // "Hi!" with Shift let go of before the "1" key that typed "!": its release names "1".
    const auto hi = [](const ControllerLayout& L) {
        return Join({{ModifierKey(L, "Down", kShift)}, Tap(L, 'H', "H"), {ModifierKey(L, "Up", kShift)}, Tap(L, 'I', "i"),
                     {ModifierKey(L, "Down", kShift), CharacterKey(L, "Down", '1', "!"), ModifierKey(L, "Up", kShift),
                      CharacterKey(L, "Up", '1', "1")}});
    };
    const auto altGrE = [](const ControllerLayout& L) {
        return Join({{ModifierKey(L, "Down", kAltGr)}, Tap(L, 'E', "€"), {ModifierKey(L, "Up", kAltGr)}});
    };
    // "äöüß " on a German keyboard, the keys by their Windows codes there.
    const auto umlauts = [](const ControllerLayout& L) {
        return Join({Tap(L, 0xDE, "ä"), Tap(L, 0xBA, "ö"), Tap(L, 0xDB, "ü"), Tap(L, 0xBD, "ß"), Tap(L, ' ', " ")});
    };
    const auto shiftTwo = [](const ControllerLayout& L) {  // "@" on a US keyboard
        return Join({{ModifierKey(L, "Down", kShift), CharacterKey(L, "Down", '2', "@"), CharacterKey(L, "Up", '2', "@"),
                      ModifierKey(L, "Up", kShift)}});
    };
    const struct {
        const char* name;
        const char* hostLayout;
        std::vector<std::string> messages;
        std::u32string typed;
    } cases[] = {
        {"us to us", "us", Join({hi(us), Tap(us, ' ', " "), shiftTwo(us)}), U"Hi! @"},
        {"de to de, AltGr up first", "de", altGrQ(de, true), U"@"},
        {"de to de, Q up first", "de", altGrQ(de, false), U"@"},
        {"de to de umlauts and euro", "de", Join({umlauts(de), altGrE(de)}), U"äöüß €"},
        {"de to us, AltGr up first", "us", altGrQ(de, true), U"@"},
        {"de to us, Q up first", "us", altGrQ(de, false), U"@"},
        {"de to us umlauts and euro", "us", Join({umlauts(de), altGrE(de), altGrQ(de, true)}), U"äöüß €@"},
        {"de to us text", "us", hi(de), U"Hi!"},
        {"us to de", "de", Join({hi(us), shiftTwo(us), Tap(us, 'Y', "y"), Tap(us, 'Z', "z")}), U"Hi!@yz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout(c.hostLayout);
        Probe->Clear();
        for (const std::string& message : c.messages)
            Send({message.c_str()});
        EXPECT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= c.typed.size(); }));
        EXPECT_TRUE(PollUntil([&] { return NoKeyDown(); }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); },
                              std::chrono::seconds(5)))
            << "a key stays down on the host";
        EXPECT_EQ(Probe->TypedCharacters(), c.typed);
        for (const XProbeEvent& e : Probe->Events())
            EXPECT_FALSE(e.Kind == Kind::KeyDown && (e.Keysym == XK_Alt_L || e.Keysym == XK_Alt_R || e.Keysym == XK_Meta_L))
                << "an Alt press the user never made";
    }
}

TEST_F(DesktopEventQueueOnXTest, ReleaseSpecialKeysLetsGoOfEveryHeldKeyAndTheNextShiftStillCounts) {
    Layout("us");
    // A German controller's "@" held down, and a Shift of its own.
    const std::string held[] = {ModifierKey(kDeController, "Down", kAltGr), CharacterKey(kDeController, "Down", 'Q', "@"),
                                ModifierKey(kUsController, "Down", kShift), "|KeyLNG|Down|117|00000409"};
    for (const std::string& message : held)
        Send({message.c_str()});
    EXPECT_FALSE(NoKeyDown());
    Send({"|RelSpecialKey|"});
    EXPECT_TRUE(NoKeyDown());
    Probe->Clear();
    const std::vector<std::string> shiftA = {ModifierKey(kUsController, "Down", kShift), CharacterKey(kUsController, "Down", 'A', "A"),
                                             CharacterKey(kUsController, "Up", 'A', "A"), ModifierKey(kUsController, "Up", kShift)};
    for (const std::string& message : shiftA)
        Send({message.c_str()});
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return !Probe->TypedCharacters().empty(); }));
    EXPECT_EQ(Probe->TypedCharacters(), U"A") << "the Shift pressed after the release is held again";
    EXPECT_TRUE(NoKeyDown());
}

TEST_F(DesktopEventQueueOnXTest, ReleasingHeldKeysLeavesNoKeyDown) {
    Layout("us");
    // A Shift, the window switcher's Alt and a German controller's "@", none of them let go of.
    Send({"|Key|Down|16||US|", "|SpecialKey|ALTTAB|", "|Key|Down|165||GR|", "|KeySTD|Down|81|@|00000407"});
    EXPECT_FALSE(NoKeyDown());
    Queue->ReleaseHeldKeys();
    Send({"|Nothing|"});
    EXPECT_TRUE(NoKeyDown());
}

// Characters off the host's layout keep the key codes lent to them while controllers may still
// be typing; the map is the host's own again once the last one is gone, or the queue with them.
TEST_F(DesktopEventQueueOnXTest, TheKeyCodesLentToCharactersGoBackWhenTheControllersOrTheQueueGo) {
    Layout("us");
    const std::vector<KeySym> before = CoreMap();
    for (const bool queueGoes : {false, true}) {
        Probe->Clear();
        Send({R"({"Command":"SimulateInput","Value":"é€é","KeyboardLayout":"00000407"})"});
        ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 3; }));
        EXPECT_EQ(Probe->TypedCharacters(), U"é€é");
        EXPECT_NE(CoreMap(), before);
        if (queueGoes) {
            Queue.reset();
        } else {
            Queue->ReleaseHeldKeys();
            Send({"|Nothing|"});
        }
        EXPECT_EQ(CoreMap(), before) << (queueGoes ? "the queue went" : "the controllers went");
        EXPECT_TRUE(NoKeyDown());
    }
}

TEST_F(DesktopEventQueueOnXTest, AMessageThatCannotBeReadIsLoggedAndLaterOnesArrive) {
    Layout("us");
    Send({"|Key|PressAC|5|a|", "|Key|Down|x|", "|KeyLNG|Down|65|00000409", "|KeyLNG|Up|65|00000409"});
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 1; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"a");
    std::lock_guard lock(Control->FLock);
    EXPECT_EQ(Control->lines.size(), 2);
}

// The session component's own queue and coordinate translation: the right one of two monitors is
// streamed, and the controller's move lands on it.
TEST_F(DesktopEventQueueOnXTest, TheComponentPutsAMoveOnTheStreamedMonitor) {
    auto displays = std::make_shared<FakeDisplayConfiguration>();
    displays->SetMonitors({FakeDisplayConfiguration::Monitor(0, 0, 1280, 1080),
                           FakeDisplayConfiguration::Monitor(1280, 0, 1280, 1080)});
    auto component = TZRTCDesktopControl::Create({.Displays = displays});
    component->StartStreaming(1);
    const auto controller = std::make_shared<FakePeer>(QStringLiteral("c1"), QStringLiteral("PC"), 0, TPType_Control);
    component->ClientWebRTCReceiveDesktopEvent(controller, "|Mouse|Move|100|200|1920|1080|0|0|0");
    EXPECT_TRUE(PollUntil([&] { return Pointer() == QPoint(1380, 200); },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(20)));
    EXPECT_EQ(component->IDControlLastAction(), QStringLiteral("c1"));
    component.reset();
}

// "SimulateInput" types its value through the same queue, only for a controller that may act.
TEST_F(DesktopEventQueueOnXTest, OnlyAControllerThatMayActTypesASimulatedInput) {
    Layout("us");
    // The component's worker attaches to the session's display: this test's must be the only one
    // it can find (an earlier test's display is gone, other X servers are not ours).
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    const QString socket = QStringLiteral("X%1").arg(Xvfb.number());
    ASSERT_TRUE(QFile::link(QStringLiteral("/tmp/.X11-unix/") + socket, sockets.filePath(socket)));
    DesktopAttachment::SetXSocketFolder(sockets.path());
    auto component = TZRTCDesktopControl::Create();
    const auto viewOnly = std::make_shared<FakePeer>(QStringLiteral("v1"), QStringLiteral("PC"), 0, TPType_Control);
    viewOnly->UpdateInfo([](TPeerInfo& info) { info.OnlyWieving = true; });
    const auto controller = std::make_shared<FakePeer>(QStringLiteral("c1"), QStringLiteral("PC"), 0, TPType_Control);
    std::thread([&] {
        component->ClientWebRTCReceiveData(
            viewOnly, QStringLiteral(R"({"Command":"SimulateInput","Value":"zz","KeyboardLayout":"00000409"})"));
        component->ClientWebRTCReceiveData(
            controller, QStringLiteral(R"({"Command":"SimulateInput","Value":"","KeyboardLayout":"00000409"})"));
        component->ClientWebRTCReceiveData(
            controller, QStringLiteral(R"({"Command":"SimulateInput","Value":"abc","KeyboardLayout":"00000409"})"));
    }).join();
    ASSERT_TRUE(Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= 3; }));
    EXPECT_EQ(Probe->TypedCharacters(), U"abc");
    EXPECT_EQ(component->IDControlLastAction(), QString());  // typing is no input event
    // The input worker holds the component while it types: it lets it go before the test does,
    // so that the component ends here and not on the worker.
    EXPECT_TRUE(PollUntil([&] { return component.use_count() == 1; },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(20)));
    component.reset();
    DesktopAttachment::SetXSocketFolder(QString());
}

}  // namespace
