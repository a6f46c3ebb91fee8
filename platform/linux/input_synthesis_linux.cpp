#include "platform/input_synthesis.h"

#include "platform/desktop_attachment.h"
#include "platform/linux/x_display_connection.h"
#include "platform/linux/x_keyboard_map.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <xkbcommon/xkbcommon.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// How long a character typed through a borrowed key code keeps its binding: a client looks the
// key up when it reads the event, against the map the server has then, so the map is put back
// only once the clients had time to read what was typed.
constexpr auto kUnicodeBindingGrace = std::chrono::milliseconds(100);
constexpr int32_t kWheelNotch = 120;

// One injecting thread's own connection and what it keeps between calls.
struct ThreadInjection {
    QString displayName;
    std::unique_ptr<XDisplayConnection> connection;
    std::unique_ptr<XKeyboardMap> keyboard;
    QString lastFailure;          // the display last reported as unreachable: logged once
    int32_t wheelRemainder = 0;   // wheel units short of a whole notch
    std::vector<uint8_t> held;    // keys pressed through this connection and not released

    bool live() const { return connection && connection->get() && !connection->lost(); }
    void close() {
        keyboard.reset();
        connection.reset();
        held.clear();
        wheelRemainder = 0;
    }
};

thread_local ThreadInjection tInjection;

void fakeKey(ThreadInjection& injection, uint8_t keycode, bool down) {
    XTestFakeKeyEvent(injection.connection->get(), keycode, down ? True : False, CurrentTime);
    auto& held = injection.held;
    const auto at = std::find(held.begin(), held.end(), keycode);
    if (down && at == held.end())
        held.push_back(keycode);
    else if (!down && at != held.end())
        held.erase(at);
}

void fakeClick(Display* display, unsigned int button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
}

class XTestInputSynthesis final : public IInputSynthesis {
public:
    uint32_t SendInput(std::span<const TInputRecord> Records) override {
        if (Records.empty() || !Ready())
            return 0;
        ThreadInjection& injection = tInjection;
        uint32_t injected = 0;
        for (size_t i = 0; i < Records.size();) {
            const TInputRecord& record = Records[i];
            if (record.Kind == TInputRecord::TKind::Unicode) {
                size_t end = i;
                while (end < Records.size() && Records[end].Kind == TInputRecord::TKind::Unicode)
                    ++end;
                injected += typeUnicode(injection, Records.subspan(i, end - i));
                i = end;
                continue;
            }
            if (record.Kind == TInputRecord::TKind::Key)
                injected += injectKey(injection, record) ? 1 : 0;
            else if (record.Kind == TInputRecord::TKind::LevelThree)
                injected += injectLevelThree(injection, record.Up) ? 1 : 0;
            else
                injected += injectMouse(injection, record) ? 1 : 0;
            ++i;
        }
        XSync(injection.connection->get(), False);
        return injection.live() ? injected : 0;
    }

    int16_t VkKeyScan(char32_t Character) override {
        return Ready() ? tInjection.keyboard->vkKeyScan(Character) : int16_t(-1);
    }

    bool CapsLockOn() override {
        return Ready() && tInjection.keyboard->capsLockOn();
    }

    bool EnsureThreadConnection() override {
        ThreadInjection& injection = tInjection;
        const QString name = DesktopAttachment::ThreadDisplayName();
        if (injection.live() && injection.displayName == name)
            return true;
        injection.close();
        injection.displayName = name;
        auto connection = std::make_unique<XDisplayConnection>(name);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const bool opened = connection->get() != nullptr;
        if (!opened || !XTestQueryExtension(connection->get(), &eventBase, &errorBase, &major, &minor)) {
            if (injection.lastFailure != name)
                PlatformLog::write(QStringLiteral("[InputSynthesis] display \"%1\" %2; nothing is injected there")
                                       .arg(name, opened ? QStringLiteral("has no XTest") : QStringLiteral("cannot be opened")),
                                   true);
            injection.lastFailure = name;
            return false;
        }
        injection.lastFailure.clear();
        injection.keyboard = std::make_unique<XKeyboardMap>(connection->get());
        injection.connection = std::move(connection);
        return true;
    }

private:
    // The thread's connection answers and its keyboard is up to date. A server found gone here
    // may have been replaced by a new one on the same display (a restarted session): one new
    // connection is tried before giving up.
    bool Ready() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!EnsureThreadConnection())
                return false;
            if (tInjection.keyboard->refresh())
                return true;
            if (tInjection.live())
                return false;  // the server answers but has no XKB
            tInjection.close();
        }
        return false;
    }

    static bool injectKey(ThreadInjection& injection, const TInputRecord& record) {
        const uint8_t keycode = injection.keyboard->keycodeForVirtualKey(record.VirtualKey);
        if (keycode == 0)
            return false;
        if (isKeypadDigit(record.VirtualKey) && !record.Up && !numLockOnNow(injection))
            pressWithNumLock(injection, keycode);
        else
            fakeKey(injection, keycode, !record.Up);
        return true;
    }

    // A layout without a third level has no key for it: nothing is injected.
    static bool injectLevelThree(ThreadInjection& injection, bool up) {
        const uint8_t levelThree = injection.keyboard->levelThreeKeycode();
        if (levelThree == 0)
            return false;
        fakeKey(injection, levelThree, !up);
        return true;
    }

    // The keypad's digit and decimal key codes type digits whatever Num Lock says, as Windows
    // types them; X types them only with Num Lock on.
    static bool isKeypadDigit(uint16_t virtualKey) { return (virtualKey >= 0x60 && virtualKey <= 0x69) || virtualKey == 0x6E; }

    // Read afresh: a Num Lock key earlier in the same batch may have changed it.
    static bool numLockOnNow(ThreadInjection& injection) {
        return injection.keyboard->refresh() && injection.keyboard->numLockOn();
    }

    static void pressWithNumLock(ThreadInjection& injection, uint8_t keycode) {
        const uint8_t numLock = injection.keyboard->keycodeForVirtualKey(0x90);
        if (numLock == 0) {
            fakeKey(injection, keycode, true);
            return;
        }
        fakeKey(injection, numLock, true);
        fakeKey(injection, numLock, false);
        fakeKey(injection, keycode, true);
        fakeKey(injection, numLock, true);
        fakeKey(injection, numLock, false);
    }

    static bool injectMouse(ThreadInjection& injection, const TInputRecord& record) {
        Display* display = injection.connection->get();
        if (record.Flags & MouseFlags::Move)
            XTestFakeMotionEvent(display, -1, record.X, record.Y, CurrentTime);
        const struct {
            uint32_t flag;
            unsigned int button;
            bool down;
        } buttons[] = {{MouseFlags::LeftDown, 1, true},    {MouseFlags::LeftUp, 1, false},
                       {MouseFlags::RightDown, 3, true},   {MouseFlags::RightUp, 3, false},
                       {MouseFlags::MiddleDown, 2, true},  {MouseFlags::MiddleUp, 2, false}};
        for (const auto& b : buttons) {
            if (record.Flags & b.flag)
                XTestFakeButtonEvent(display, b.button, b.down ? True : False, CurrentTime);
        }
        if (record.Flags & MouseFlags::Wheel) {
            // X scrolls in whole notches (button 4 away from the user, 5 towards); a part of one
            // waits for the next turn in the same direction.
            injection.wheelRemainder += record.WheelDelta;
            for (; injection.wheelRemainder >= kWheelNotch; injection.wheelRemainder -= kWheelNotch)
                fakeClick(display, 4);
            for (; injection.wheelRemainder <= -kWheelNotch; injection.wheelRemainder += kWheelNotch)
                fakeClick(display, 5);
        }
        return true;
    }

    // Key codes that carry no keysym at all: free for a character to borrow, highest first.
    static std::vector<uint8_t> spareKeycodes(Display* display, int& width) {
        int minKeycode = 0, maxKeycode = 0;
        XDisplayKeycodes(display, &minKeycode, &maxKeycode);
        width = 0;
        KeySym* map = XGetKeyboardMapping(display, KeyCode(minKeycode), maxKeycode - minKeycode + 1, &width);
        std::vector<uint8_t> spare;
        if (!map)
            return spare;
        for (int keycode = maxKeycode; keycode >= minKeycode; --keycode) {
            const KeySym* syms = map + (keycode - minKeycode) * width;
            if (std::all_of(syms, syms + width, [](KeySym s) { return s == NoSymbol; }))
                spare.push_back(uint8_t(keycode));
        }
        XFree(map);
        return spare;
    }

    static void bind(Display* display, uint8_t keycode, KeySym keysym, int width) {
        std::vector<KeySym> syms(size_t(width), NoSymbol);
        syms[0] = keysym;
        if (width > 1)
            syms[1] = keysym;
        XChangeKeyboardMapping(display, keycode, width, syms.data(), 1);
    }

    // Each character is bound to a key code nobody uses, pressed and released, and the map is
    // put back: as many characters at a time as there are free key codes.
    static uint32_t typeUnicode(ThreadInjection& injection, std::span<const TInputRecord> run) {
        Display* display = injection.connection->get();
        int width = 0;
        const std::vector<uint8_t> spare = spareKeycodes(display, width);
        if (spare.empty() || width <= 0) {
            PlatformLog::write(QStringLiteral("[InputSynthesis] no free key code to type a character with"), true);
            return 0;
        }
        uint32_t typed = 0;
        std::vector<std::pair<char32_t, uint8_t>> bound;
        const auto flush = [&] {
            if (bound.empty())
                return;
            // A key still down when its code is given back would stay down for good.
            for (const auto& [character, keycode] : bound) {
                if (std::find(injection.held.begin(), injection.held.end(), keycode) != injection.held.end())
                    fakeKey(injection, keycode, false);
            }
            XSync(display, False);
            std::this_thread::sleep_for(kUnicodeBindingGrace);
            for (const auto& [character, keycode] : bound)
                bind(display, keycode, NoSymbol, width);
            bound.clear();
        };
        for (const TInputRecord& record : run) {
            auto at = std::find_if(bound.begin(), bound.end(), [&](const auto& b) { return b.first == record.Character; });
            if (at == bound.end()) {
                const KeySym keysym = xkb_utf32_to_keysym(uint32_t(record.Character));
                if (keysym == NoSymbol) {
                    PlatformLog::write(QStringLiteral("[InputSynthesis] U+%1 has no keysym; not typed")
                                           .arg(uint32_t(record.Character), 4, 16, QLatin1Char('0')),
                                       false);
                    continue;
                }
                if (bound.size() == spare.size())
                    flush();
                bind(display, spare[bound.size()], keysym, width);
                bound.emplace_back(record.Character, spare[bound.size()]);
                at = bound.end() - 1;
            }
            fakeKey(injection, at->second, !record.Up);
            ++typed;
        }
        flush();
        return typed;
    }
};

}  // namespace

std::shared_ptr<IInputSynthesis> IInputSynthesis::create() { return std::make_shared<XTestInputSynthesis>(); }
