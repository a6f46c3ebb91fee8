// What a controller's user types reaches the host's own window exactly, whatever keyboard layout
// each side has: two installations through the local service, each on its display with the
// layout of the case, keys pressed on the controller's display into the desktop viewer (xdotool),
// read back by an ordinary X client covering the host's screen. After each text no key is left
// down on the host, and the end of the session lets go of keys still held.

#include "tests/endtoend/two_installations.h"
#include "tests/support/x_command.h"
#include "tests/support/x_input_probe.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// Keys in xdotool's words, the same on the us and de layouts: lower-case keysyms with the left
// Shift around the capitals.
const QString kHelloWorld = QStringLiteral(
    "keydown Shift_L key h keyup Shift_L key e key l key l key o key comma key space "
    "keydown Shift_L key w keyup Shift_L key o key r key l key d keydown Shift_L key 1 keyup Shift_L key space "
    "key 1 key 2 key 3");
// A US keyboard's "@".
const QString kUsAt = QStringLiteral("keydown Shift_L key 2 keyup Shift_L");
// A German keyboard's umlauts, the euro sign and "@" on its AltGr level, then AltGr+Q let go of in
// both orders.
const QString kGermanOnly = QStringLiteral(
    "key adiaeresis key odiaeresis key udiaeresis key ssharp key space "
    "keydown ISO_Level3_Shift key e keyup ISO_Level3_Shift keydown ISO_Level3_Shift key q keyup ISO_Level3_Shift "
    "keydown ISO_Level3_Shift keydown q keyup ISO_Level3_Shift keyup q "
    "keydown ISO_Level3_Shift keydown q keyup q keyup ISO_Level3_Shift");

bool NoKeyDownOn(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return false;
    char keys[32];
    XQueryKeymap(x, keys);
    XCloseDisplay(x);
    return std::all_of(std::begin(keys), std::end(keys), [](char c) { return c == 0; });
}

class KeysBetweenLayouts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Service = new LocalServiceProgram(qEnvironmentVariable("ZR_BUILD_BIN")); }
    static void TearDownTestSuite() {
        delete Service;
        Service = nullptr;
    }
    void TearDown() override {
        if (HasFailure() && Pair) {
            std::printf("controller log:\n%s\n", qPrintable(Pair->controller().programLog().right(6000)));
            std::printf("host log:\n%s\n", qPrintable(Pair->host().programLog().right(6000)));
        }
        Probe.reset();
        Pair.reset();
    }
    // Both programs started on displays of these layouts, the viewer showing the host's screen,
    // and the probe window holding the host's keyboard.
    void Connect(const char* ControllerLayout, const char* HostLayout) {
        ASSERT_TRUE(Service->started());
        Pair = std::make_unique<TwoInstallations>(qEnvironmentVariable("ZR_BUILD_BIN"), *Service);
        ASSERT_TRUE(RunXCommand(Pair->controller().display(), QStringLiteral("setxkbmap"), {QLatin1String(ControllerLayout)}));
        ASSERT_TRUE(RunXCommand(Pair->host().display(), QStringLiteral("setxkbmap"), {QLatin1String(HostLayout)}));
        ASSERT_EQ(Pair->start(), "");
        ASSERT_TRUE(Pair->paintHostScreen());
        ASSERT_TRUE(Pair->connectFromController(Pair->hostId(), Pair->hostPassword()));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsViewer(); }, 60s));
        ASSERT_TRUE(TwoInstallations::waitUntil([&] { return Pair->controllerShowsHostColour(); }, 60s));
        const QImage screen = Pair->host().screen();
        Probe = std::make_unique<XInputProbe>(Pair->host().display(), screen.width(), screen.height());
        ASSERT_TRUE(Probe->opened());
        const std::optional<Installation::ShownWindow> viewer = Pair->controller().companionWindow();
        ASSERT_TRUE(viewer.has_value());
        ASSERT_TRUE(Pair->controller().focus(*viewer));
    }
    // The keys pressed on the controller's display; true once the host's window has received
    // `expected` (as many characters, then compared by the caller).
    bool Type(const QString& Keys, const std::u32string& Expected) {
        Probe->Clear();
        if (!RunXCommand(Pair->controller().display(), QStringLiteral("xdotool"), Keys.split(QLatin1Char(' '))))
            return false;
        return Probe->WaitFor([&](const auto&) { return Probe->TypedCharacters().size() >= Expected.size(); }, 30s);
    }
    void ExpectTypedAndNothingHeld(const QString& Keys, const std::u32string& Expected) {
        EXPECT_TRUE(Type(Keys, Expected));
        EXPECT_EQ(Probe->TypedCharacters(), Expected);
        EXPECT_TRUE(TwoInstallations::waitUntil([&] { return NoKeyDownOn(Pair->host().display()); }, 10s))
            << "a key stays down on the host";
    }

    // Connected across the two layouts, the common sentence and then `keys` arrive as typed.
    void ExpectTypedAcross(const char* ControllerLayout, const char* HostLayout, const QString& Keys,
                           const std::u32string& Expected) {
        Connect(ControllerLayout, HostLayout);
        if (HasFatalFailure())
            return;
        ExpectTypedAndNothingHeld(kHelloWorld, U"Hello, World! 123");
        ExpectTypedAndNothingHeld(Keys, Expected);
    }

    static LocalServiceProgram* Service;
    std::unique_ptr<TwoInstallations> Pair;
    std::unique_ptr<XInputProbe> Probe;
};

LocalServiceProgram* KeysBetweenLayouts::Service = nullptr;

TEST_F(KeysBetweenLayouts, UsToUs) { ExpectTypedAcross("us", "us", kUsAt, U"@"); }

TEST_F(KeysBetweenLayouts, UsToDe) { ExpectTypedAcross("us", "de", kUsAt, U"@"); }

TEST_F(KeysBetweenLayouts, DeToDe) { ExpectTypedAcross("de", "de", kGermanOnly, U"äöüß €@@@"); }

// Keys still held when the viewer goes (AltGr+Q, which the US host types with Shift) are let go
// of on the host.
TEST_F(KeysBetweenLayouts, DeToUsAndTheSessionsEndLetsGoOfHeldKeys) {
    ExpectTypedAcross("de", "us", kGermanOnly, U"äöüß €@@@");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Type(QStringLiteral("keydown ISO_Level3_Shift keydown q"), U"@"));
    EXPECT_FALSE(NoKeyDownOn(Pair->host().display()));
    ASSERT_TRUE(Pair->closeViewer());
    EXPECT_TRUE(TwoInstallations::waitUntil([&] { return NoKeyDownOn(Pair->host().display()); }, 30s))
        << "the host still holds a key of the closed session";
    RunXCommand(Pair->controller().display(), QStringLiteral("xdotool"), QString("keyup q keyup ISO_Level3_Shift").split(' '));
}

}  // namespace
