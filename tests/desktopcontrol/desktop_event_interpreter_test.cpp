#include "desktopcontrol/desktop_event_interpreter.h"
#include "desktopcontrol/desktop_event_thread.h"
#include "desktopcontrol/zrtc_desktop_events.h"

#include "tests/support/desktop_event_services_over_control.h"
#include "tests/support/fake_peer.h"
#include "tests/support/null_desktop_control.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_input_synthesis.h"
#include "transport/protocol/peer_codec.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Batch = RecordingInputSynthesis::Batch;
using Calls = std::function<void(TZRTCDesktopEvents&)>;

// The streamed monitor is the right one of two, at 1280,0; the log and drop events are recorded.
class RecordingDeskControl final : public NullDesktopControl {
public:
    QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) override { return {X + 1280, Y}; }
    TPeerRef GetPeer(const QString& id) override {
        std::lock_guard lock(FLock);
        return peers.value(id);
    }
    void DoOnPeerEvent(const QString& id, TPerrEvent event) override {
        std::lock_guard lock(FLock);
        peerEvents.append({id, event});
    }
    void WriteLog(const QString& msg, bool Error, bool) override {
        std::lock_guard lock(FLock);
        lines.append({msg, Error});
    }
    QList<QPair<QString, bool>> Lines() {
        std::lock_guard lock(FLock);
        return lines;
    }
    std::mutex FLock;
    QHash<QString, TPeerRef> peers;
    QList<QPair<QString, TPerrEvent>> peerEvents;
    QList<QPair<QString, bool>> lines;
};

// An AZERTY host: the character path and the key-code path press different keys.
void SetScans(RecordingInputSynthesis& synthesis) {
    synthesis.SetKeyScan(U'a', 'Q');
    synthesis.SetKeyScan(U'é', '2');
    synthesis.SetKeyScan(U'|', 226 | KeyScanBits::Ctrl | KeyScanBits::Alt);
    synthesis.SetKeyScan(U'1', '1');
}

// An interpreter over a recording synthesis, on a host with the us layout ("00000409", "US"),
// beside a reference injector over a second synthesis on which a case makes the calls it expects.
class DesktopEventInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Synthesis = std::make_shared<RecordingInputSynthesis>();
        Expected = std::make_shared<RecordingInputSynthesis>();
        Attachments = 0;
        SetScans(*Synthesis);
        SetScans(*Expected);
        Control = std::make_shared<RecordingDeskControl>();
        TDesktopEventServices services;
        services.Events = std::make_shared<TZRTCDesktopEvents>(Synthesis);
        services.HostLayout = [] { return THostKeyboardLayout{QStringLiteral("00000409"), QStringLiteral("US")}; };
        services.AttachToInputDesktop = [this] { ++Attachments; };
        services.ServiceMode = [] { return false; };
        Interpreter = std::make_unique<TDesktopEventInterpreter>(OverControl(services, Control));
    }
    Batch ExpectedRecords(const Calls& calls) {
        Expected->Clear();
        TZRTCDesktopEvents reference(Expected);
        if (calls)
            calls(reference);
        return Expected->Records();
    }

    std::shared_ptr<RecordingInputSynthesis> Synthesis;
    std::shared_ptr<RecordingInputSynthesis> Expected;
    std::shared_ptr<RecordingDeskControl> Control;
    std::unique_ptr<TDesktopEventInterpreter> Interpreter;
    int Attachments = 0;
};

const TModifierKeys kNone{};

template <class Done>
bool WaitFor(Done&& done) {
    return PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(30));
}
QChar C(char16_t c) { return QChar(c); }

TEST_F(DesktopEventInterpreterTest, EveryMessageFormGivesItsCalls) {
    const struct {
        const char* message;
        Calls calls;
    } cases[] = {
        // Mouse: coordinates translated onto the streamed monitor for every sub-verb.
        {"|Mouse|Move|100|200|1920|1080|0|0|0", [](auto& e) { e.DE_MouseMoveEx(1380, 200, kNone); }},
        {"|Mouse|Move|100|200|1920|1080|0|1|0", [](auto& e) { e.DE_MouseMoveEx(1380, 200, {.Ctrl = true}); }},
        {"|Mouse|Move|||", [](auto& e) { e.DE_MouseMoveEx(1280, 0, kNone); }},
        {"|Mouse|Down|5|6|Left|1920|1080|0|1|0|",
         [](auto& e) { e.DE_MouseDownEX(TMouseButton::Left, 1285, 6, {.Ctrl = true}); }},
        {"|Mouse|Up|5|6|Right|1920|1080|1|0|1|",
         [](auto& e) { e.DE_MouseUpEX(TMouseButton::Right, 1285, 6, {.Shift = true, .Alt = true}); }},
        {"|Mouse|Down|5|6|Middle|", [](auto& e) { e.DE_MouseDownEX(TMouseButton::Middle, 1285, 6, kNone); }},
        {"|Mouse|Down|5|6|left|", nullptr},
        {"|Mouse|Wheel|5|6|-240|1920|1080|1|1|1|", [](auto& e) { e.DE_MouseWheelEx(1285, 6, -240); }},
        {"|Mouse|Wheel|5|6|x|", [](auto& e) { e.DE_MouseWheelEx(1285, 6, 0); }},
        {"|Mouse|DBLClick|", [](auto& e) { e.DE_MouseDblClick_CurrentPos(1280, 0); }},
        {"|Mouse|Drag|1|2|", nullptr},
        // By layout identifier.
        {"|KeySTD|Down|65|a|00000407", [](auto& e) { e.DE_CharPress(C(u'a')); }},
        {"|KeySTD|Up|65|a|00000407", [](auto& e) { e.DE_CharRelease(C(u'a')); }},
        {"|KeySTD|Down|65|a|00000409", [](auto& e) { e.DE_VKDown(65); }},
        {"|KeySTD|Down|49|1|00000407", [](auto& e) { e.DE_VKDown(49); }},
        {"|KeySTD|Down|65|a| ", [](auto& e) { e.DE_VKDown(65); }},
        {"|KeySTD|Down|65||00000407", [](auto& e) { e.DE_VKDown(65); }},
        {"|KeySTD|Down|x|a|00000409", nullptr},
        {"|KeySTD|Press|65|a|00000409", nullptr},
        {"|KeySPE|Down|222|é|00000407", [](auto& e) { e.DE_CharPress(C(u'é')); }},
        {"|KeySPE|Up|222|é|00000409", [](auto& e) { e.DE_VKUp(222); }},
        {"|KeyLNG|Down|112|00000409", [](auto& e) { e.DE_VKDown(112); }},
        {"|KeyLNG|Down|112|00000407", nullptr},
        {"|KeySYS|Down|91|00000407", [](auto& e) { e.DE_VKDown(91); }},
        {"|KeySYS|Up|162|", [](auto& e) { e.DE_VKUp(162); }},
        {"|PipeDown|220|00000409|", [](auto& e) { e.DE_VKDown(220); }},
        {"|PipeUp|220|00000409|", [](auto& e) { e.DE_VKUp(220); }},
        {"|PipeDown|220|00000407|", [](auto& e) { e.DE_CharPress(C(u'|')); }},
        {"|PipeUp|220|00000407|", [](auto& e) { e.DE_CharRelease(C(u'|')); }},
        // The verb "Key".
        {"|Key|Down|65|a|US|", [](auto& e) { e.DE_KeyDown(65); }},
        {"|Key|Down|65|a|GR|", [](auto& e) { e.DE_CharKeyDown(C(u'a'), 65); }},
        {"|Key|Down|65|a", [](auto& e) { e.DE_CharKeyDown(C(u'a'), 65); }},
        {"|Key|Up|65||GR|", [](auto& e) { e.DE_KeyUp(65); }},
        {"|Key|Up|65|a|GR|", [](auto& e) { e.DE_CharKeyUp(C(u'a'), 65); }},
        {"|Key|Down|16||US|", [](auto& e) { e.DE_KeyDown(16); }},
        {"|Key|UpEx|65|", [](auto& e) { e.DE_KeyUpRaw(65); }},
        {"|Key|UpEx||", nullptr},
        {"|Key|UPSB|WIN|", [](auto& e) { e.DE_SystemButtonUp(TSystemButton::SYB_WIN); }},
        {"|Key|DWSB|SHIFT|", [](auto& e) { e.DE_SystemButtonDown(TSystemButton::SYB_SHIFT); }},
        {"|Key|DWSB|ALT|", [](auto& e) { e.DE_SystemButtonDown(TSystemButton::SYB_ALT); }},
        {"|Key|UPSB|CTRL|", [](auto& e) { e.DE_SystemButtonUp(TSystemButton::SYB_CTRL); }},
        {"|Key|UPSB|Win|", nullptr},
        {"|Key|Press|65|aé|", [](auto& e) { e.DE_TypeText(QStringLiteral("aé"), 65); }},
        {"|Key|PressAC|2|a|é|", [](auto& e) { e.DE_PressAltCode(QStringLiteral("aé")); }},
        {"|Key|PressAC|0|a|", nullptr},
        {"|Key|PressU|a1010US", [](auto& e) { e.DE_PressChar(C(u'a'), {.Win = true, .Ctrl = true}); }},
        {"|Key|PressU|é0001", [](auto& e) { e.DE_PressChar(C(u'é'), {.Shift = true}); }},
        {"|Key|PressU|a", [](auto& e) { e.DE_PressChar(C(u'a'), {}); }},
        {"|Key|PressS||", [](auto& e) { e.DE_PressChar(C(u'|'), {}); }},
        {"|Key|PressS|a1111", [](auto& e) { e.DE_PressChar(C(u'a'), {}); }},
        {"|Key|PressUI|321|0|1|0|0|US", [](auto& e) { e.DE_PressKeyCode(321, {.Alt = true}); }},
        {"|Key|PressUI||", [](auto& e) { e.DE_PressKeyCode(-1, {}); }},
        {"|Key|WCDown|a|65|", [](auto& e) { e.DE_CharKeyDown(C(u'a'), 65); }},
        {"|Key|WCup|a|65|", [](auto& e) { e.DE_CharKeyUp(C(u'a'), 65); }},
        {"|Key|WCUp|a|65|", nullptr},
        // Special keys and resets.
        {"|RelSpecialKey|", [](auto& e) { e.DE_ReleaseSpecialKeys(); }},
        {"|SpecialKey|WINTAB|", [](auto& e) { e.DE_WinTab(); }},
        {"|SpecialKey|ALTTAB|", [](auto& e) { e.DE_AltTab(); }},
        {"|SpecialKey|ShowDesktop|", [](auto& e) { e.DE_ShowDesktop(); }},
        {"|SpecialKey|Lock|", [](auto& e) { e.DE_LockWorkstation(); }},
        {"|ResetKey|0|0|0|", [](auto& e) { e.DE_ResetModifiers({true, true, true}, false); }},
        // Other letter case, unknown verbs and no verb do nothing.
        {"|keystd|Down|65|a|00000407", nullptr},
        {"|mouse|Move|1|2|", nullptr},
        {"|Key|down|65|a|US|", nullptr},
        {"|SpecialKey|alttab|", nullptr},
        {"|Nothing|", nullptr},
        {"", nullptr},
        {"|||||||||", nullptr},
    };
    for (const auto& c : cases) {
        SetUp();
        Interpreter->DoDesktopEvent(QString::fromUtf8(c.message), QStringLiteral("p1"));
        EXPECT_EQ(Synthesis->Records(), ExpectedRecords(c.calls)) << c.message;
        EXPECT_EQ(Attachments, 1) << c.message;
        EXPECT_EQ(Interpreter->Counter(), 1) << c.message;
    }
}

TEST_F(DesktopEventInterpreterTest, ResetKeyReleasesOnlyTheModifiersMarkedZero) {
    const auto holdAll = [&] {
        for (const char* m : {"|Key|Down|16||US|", "|Key|Down|17||US|", "|Key|Down|18||US|"})
            Interpreter->DoDesktopEvent(QString::fromLatin1(m), {});
        Synthesis->Clear();
    };
    holdAll();
    Interpreter->DoDesktopEvent(QStringLiteral("|ResetKey|1|1|1|"), {});
    EXPECT_TRUE(Synthesis->Records().empty());
    Interpreter->DoDesktopEvent(QStringLiteral("|ResetKey|1|1||"), {});
    EXPECT_TRUE(Synthesis->Records().empty()) << "an empty field is no release";
    Interpreter->DoDesktopEvent(QStringLiteral("|ResetKey|1|0|1|"), {});
    EXPECT_EQ(Synthesis->Records(), Batch{TInputRecord::KeyUp(18)});
    EXPECT_TRUE(Interpreter->Events().DE_ShiftState());
    EXPECT_TRUE(Interpreter->Events().DE_CtrlState());
    EXPECT_FALSE(Interpreter->Events().DE_AltState());
}

TEST_F(DesktopEventInterpreterTest, KeyStdGoesByKeyCodeWhileOnlyAltOrOnlyCtrlIsReported) {
    const struct {
        std::vector<const char*> held;
        bool byCharacter;
    } cases[] = {
        {{}, true},
        {{"|KeySYS|Down|18|"}, false},
        {{"|KeySYS|Down|164|"}, false},
        {{"|KeySYS|Down|17|"}, false},
        {{"|KeySYS|Down|163|"}, false},
        {{"|KeySYS|Down|17|", "|KeySYS|Down|18|"}, true},
        {{"|KeySYS|Down|18|", "|KeySYS|Down|16|"}, true},
        {{"|KeySYS|Down|18|", "|KeySYS|Up|18|"}, true},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const char* m : c.held)
            Interpreter->DoDesktopEvent(QString::fromLatin1(m), {});
        Synthesis->Clear();
        Interpreter->DoDesktopEvent(QStringLiteral("|KeySTD|Down|65|a|00000407"), {});
        // By character, the held modifiers the character does not need go up before its key.
        const Batch expected =
            ExpectedRecords(c.byCharacter ? Calls([](auto& e) { e.DE_CharPress(C(u'a')); }) : Calls([](auto& e) { e.DE_VKDown(65); }));
        ASSERT_FALSE(Synthesis->Records().empty());
        if (c.byCharacter)
            EXPECT_EQ(Synthesis->Records().back(), expected.back())
                << c.held.size() << " held, first " << (c.held.empty() ? "" : c.held[0]);
        else
            EXPECT_EQ(Synthesis->Records(), expected) << c.held.size() << " held, first " << (c.held.empty() ? "" : c.held[0]);
        for (const TInputRecord& r : Synthesis->Records())
            EXPECT_TRUE(r.Up || r == expected.back()) << "nothing but the key goes down";
        EXPECT_EQ(Interpreter->SpecialKeyTranslation(), c.byCharacter);
    }
    Interpreter->DoDesktopEvent(QStringLiteral("|KeySTD|Up|65|a|00000407"), {});
    EXPECT_FALSE(Interpreter->SpecialKeyTranslation());
}

TEST_F(DesktopEventInterpreterTest, MouseTrapRaisesTheDropOnlyForAPeerThatMayShareFilesAndControl) {
    const struct {
        const char* peer;
        bool share, viewOnly, raised;
        TPeerType role = TPType_Control;
    } cases[] = {{"p1", true, false, true},
                 {"p1", false, false, false},
                 {"p1", true, true, false},
                 {"nobody", true, false, false},
                 {"p1", true, false, false, TPType_Host}};  // this side's host: no drop here
    for (const auto& c : cases) {
        SetUp();
        auto peer = std::make_shared<FakePeer>(QStringLiteral("p1"), QStringLiteral("PC"), 0, c.role);
        peer->UpdateInfo([&](TPeerInfo& info) {
            info.ShareFiles = c.share;
            info.OnlyWieving = c.viewOnly;
        });
        Control->peers.insert(QStringLiteral("p1"), peer);
        Interpreter->DoDesktopEvent(QStringLiteral("|MouseTrap|10|20|"), QString::fromLatin1(c.peer));
        EXPECT_EQ(Control->peerEvents.size(), c.raised ? 1 : 0) << c.peer << c.share << c.viewOnly;
        if (c.raised) {
            EXPECT_EQ(Control->peerEvents.at(0), qMakePair(QStringLiteral("p1"), TPerrEvent::TPE_DropPath));
        }
        EXPECT_TRUE(Synthesis->Records().empty());
    }
}

// Messages a hostile or broken controller may send: each is abandoned with its line (or, for
// "PressU"/"PressUI", silently) and the next message is still carried out.
TEST_F(DesktopEventInterpreterTest, UnreadableMessagesAreAbandonedWithTheirLineAndLaterOnesInjected) {
    const struct {
        QString message;
        bool logged;
    } cases[] = {
        {QStringLiteral("|Key|PressAC|3|a|b|"), true},
        {QStringLiteral("|Key|PressAC|2147483647|a|"), true},
        {QStringLiteral("|Key|PressAC|2|a||"), true},
        {QStringLiteral("|Key|Down|x|a|US|"), true},
        {QStringLiteral("|Key|Down||a|US|"), true},
        {QStringLiteral("|Key|Down|99999999999|a|US|"), true},
        {QStringLiteral("|Key|Down|70000|a|US|"), true},
        {QStringLiteral("|Key|Press|"), true},
        {QStringLiteral("|Key|WCDown||65|"), true},
        {QStringLiteral("|Key|WCup|a|x|"), true},
        {QStringLiteral("|KeySPE|Down|65||00000407"), true},
        {QStringLiteral("|Key|PressU|"), false},
        {QStringLiteral("|Key|PressU"), false},
        {QStringLiteral("|Key|PressUI|x|"), false},
        {QStringLiteral("|Mouse|Move|") + QString(1 << 20, QLatin1Char('9')) + QStringLiteral("|2|"), false},
        {QString(1 << 16, QLatin1Char('|')), false},
    };
    for (const auto& c : cases) {
        SetUp();
        Interpreter->DoDesktopEvent(c.message, {});
        const auto lines = Control->Lines();
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1) << c.message.left(60).toStdString();
            // The verb and the length only: a key event's character may be a password's.
            EXPECT_TRUE(lines.at(0).first.startsWith(QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: ") +
                                                     PeerTextForLog(c.message) + QStringLiteral(" EX ")))
                << lines.at(0).first.toStdString();
            EXPECT_FALSE(lines.at(0).second) << "the text interpreter writes without the error flag";
            EXPECT_TRUE(Synthesis->Records().empty()) << c.message.toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << c.message.left(60).toStdString();
        }
        Interpreter->DoDesktopEvent(QStringLiteral("|KeyLNG|Down|112|00000409"), {});
        EXPECT_EQ(Synthesis->Records().size() > 0, true) << "the next message still goes";
    }
}

TEST_F(DesktopEventInterpreterTest, JsonEventsTypeTheirValueAndLogWithTheErrorFlag) {
    const struct {
        const char* json;
        QStringList lines;
        QString typed;
    } cases[] = {
        {R"({"Value":"a"})", {"Command not recognized", "cmd void"}, {}},
        {R"({"Command":"","Value":"a"})", {"cmd void"}, {}},
        {R"({"Command":"SimulateInput","Value":""})", {}, {}},
        {R"({"Command":"SimulateInput"})", {}, {}},
        {R"({"Command":"simulateinput","Value":"a"})", {}, {}},
        {R"({"Command":"SimulateInput","Value":"aé","KeyboardLayout":"00000407"})", {}, QStringLiteral("aé")},
        {"not json", {"cmdJSon NIL"}, {}},
        {"[1,2]", {"cmdJSon NIL"}, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        Interpreter->DoDesktopEventJSON(QString::fromUtf8(c.json));
        QStringList lines;
        for (const auto& [line, error] : Control->Lines()) {
            EXPECT_TRUE(error) << line.toStdString();
            lines.append(line.mid(QStringLiteral("[TTDesktopEvent.DoDesktopEventJSON] ").size()));
        }
        EXPECT_EQ(lines, c.lines) << c.json;
        const QString typed = c.typed;
        EXPECT_EQ(Synthesis->Records(), ExpectedRecords(typed.isEmpty() ? Calls() : Calls([typed](auto& e) {
                                                                                 e.DE_TypeUnicodeText(typed);
                                                                             })))
            << c.json;
        EXPECT_EQ(Attachments, typed.isEmpty() ? 0 : 1) << c.json;
    }
}

// --- The queue ---------------------------------------------------------------------------------

class DesktopEventQueueTest : public DesktopEventInterpreterTest {
protected:
    std::unique_ptr<TTDesktopEvent> MakeQueue() {
        TDesktopEventServices services;
        services.Events = std::make_shared<TZRTCDesktopEvents>(Synthesis);
        services.HostLayout = [] { return THostKeyboardLayout{QStringLiteral("00000409"), QStringLiteral("US")}; };
        services.AttachToInputDesktop = [] {};
        return std::make_unique<TTDesktopEvent>(OverControl(services, Control));
    }
};

TEST_F(DesktopEventQueueTest, EventsFromTwoThreadsAreInjectedInTheOrderOfTheirCalls) {
    auto queue = MakeQueue();
    std::mutex order;
    std::vector<uint16_t> called;
    const auto post = [&](uint16_t first) {
        for (uint16_t key = first; key < first + 200; key += 2) {
            std::lock_guard lock(order);
            called.push_back(key);
            queue->DoEvent(QStringLiteral("|KeyLNG|Down|%1|00000409").arg(key), {}, false);
        }
    };
    std::thread a(post, 1000), b(post, 1001);
    a.join();
    b.join();
    queue->DoEvent(QStringLiteral(R"({"Command":"SimulateInput","Value":"a"})"), {}, true);
    ASSERT_TRUE(WaitFor([&] { return queue->Counter() == 201; }));
    std::vector<uint16_t> injected;
    for (const TInputRecord& r : Synthesis->Records())
        if (r.Kind == TInputRecord::TKind::Key && !r.Up)
            injected.push_back(r.VirtualKey);
    ASSERT_GE(injected.size(), 200u);
    injected.resize(200);
    EXPECT_EQ(injected, called);
    EXPECT_EQ(Synthesis->Records().back().Kind, TInputRecord::TKind::Unicode) << "the JSON event went last";
}

TEST_F(DesktopEventQueueTest, BadUtf8IsAbandonedWithItsLineAndTheWorkerGoesOn) {
    auto queue = MakeQueue();
    queue->DoEventUtf8(QByteArray("|KeyLNG|Down|65|\xff\xfe|"), {});
    queue->DoEventUtf8(QByteArray("|KeyLNG|Down|66|00000409"), {});
    ASSERT_TRUE(WaitFor([&] { return queue->Counter() == 2; }));
    EXPECT_EQ(Synthesis->Records(), Batch{TInputRecord::KeyDown(66)});
    ASSERT_EQ(Control->Lines().size(), 1);
    EXPECT_EQ(Control->Lines().at(0).first,
              QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: |KeyLNG| of 19 characters EX No mapping for the Unicode "
                             "character exists"));
}

TEST_F(DesktopEventQueueTest, ReleasingHeldKeysLeavesNoModifierOrSpecialKeyDown) {
    auto queue = MakeQueue();
    queue->DoEvent(QStringLiteral("|Key|Down|16||US|"), {}, false);
    queue->DoEvent(QStringLiteral("|SpecialKey|ALTTAB|"), {}, false);
    queue->ReleaseHeldKeys();
    queue->DoEvent(QStringLiteral("|Nothing|"), {}, false);
    ASSERT_TRUE(WaitFor([&] { return queue->Counter() == 3; }));
    std::map<uint16_t, int> down;
    for (const TInputRecord& r : Synthesis->Records())
        if (r.Kind == TInputRecord::TKind::Key)
            down[r.VirtualKey] += r.Up ? -1 : 1;
    for (const auto& [key, count] : down)
        EXPECT_LE(count, 0) << "key " << key << " left down";
    EXPECT_EQ(Synthesis->EndedInjections(), 1) << "the key codes lent to characters go back";
}

TEST_F(DesktopEventQueueTest, DestroyingWithEventsQueuedDropsThem) {
    auto queue = MakeQueue();
    for (int i = 0; i < 10000; ++i)
        queue->DoEvent(QStringLiteral("|KeyLNG|Down|65|00000409"), {}, false);
    queue.reset();
    EXPECT_LE(Synthesis->Records().size(), 10000u);
}

}  // namespace
