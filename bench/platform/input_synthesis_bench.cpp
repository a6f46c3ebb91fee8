// The host's injection on a private Xvfb: a key press and release given as Windows key codes, and
// one character typed through a borrowed key, on the code it already has and lent afresh (bound,
// pressed, released, the map put back as the injection ends), beside the limit: a bare XTest key
// pair with XSync on one connection.

#include "platform/input_synthesis.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_display.h"

#include <benchmark/benchmark.h>
#include <vector>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct InjectionDisplay {
    XvfbDisplay xvfb{640, 480};
    ScopedEnvironment display{"DISPLAY", xvfb.name().toStdString()};
};

InjectionDisplay& Screen() {
    static InjectionDisplay screen;
    return screen;
}

void BM_BareXTestKeyPairWithXSync(benchmark::State& state) {
    Display* x = XOpenDisplay(Screen().xvfb.name().toLocal8Bit().constData());
    const KeyCode key = XKeysymToKeycode(x, XK_a);
    for (auto _ : state) {
        XTestFakeKeyEvent(x, key, True, CurrentTime);
        XTestFakeKeyEvent(x, key, False, CurrentTime);
        XSync(x, False);
    }
    XCloseDisplay(x);
}
BENCHMARK(BM_BareXTestKeyPairWithXSync);

void BM_KeyPressAndRelease(benchmark::State& state) {
    Screen();
    const auto synthesis = IInputSynthesis::create();
    const std::vector<TInputRecord> pair{TInputRecord::KeyDown('A'), TInputRecord::KeyUp('A')};
    for (auto _ : state) {
        if (synthesis->SendInput(pair) != pair.size())
            state.SkipWithError("not injected");
    }
}
BENCHMARK(BM_KeyPressAndRelease);

// Argument 0: on the code the character already has; 1: lent afresh and given back each time.
void BM_OneUnicodeCharacter(benchmark::State& state) {
    Screen();
    const auto synthesis = IInputSynthesis::create();
    const std::vector<TInputRecord> character{TInputRecord::Unicode(U'€', false), TInputRecord::Unicode(U'€', true)};
    for (auto _ : state) {
        if (synthesis->SendInput(character) != character.size())
            state.SkipWithError("not typed");
        if (state.range(0) != 0)
            synthesis->EndInjection();
    }
}
BENCHMARK(BM_OneUnicodeCharacter)->ArgName("mapChanges")->Arg(0)->Arg(1);

}  // namespace
