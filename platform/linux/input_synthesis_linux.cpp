#include "platform/input_synthesis.h"

#include "platform/desktop_attachment.h"
#include "platform/linux/x_display_connection.h"
#include "platform/linux/x_keyboard_map.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <span>
#include <vector>
#include <xkbcommon/xkbcommon.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int32_t kWheelNotch = 120;

// A key code lent to a character the layout has no key for. A client looks a key up when it
// reads the event, against the map the server has then, so the code keeps the character for as
// long as the injection lasts: one that reads late still finds it there.
struct LentKey {
    uint8_t keycode = 0;
    char32_t character = 0;
    KeySym keysym = NoSymbol;
    uint64_t lastUse = 0;          // the injection's use count at the key's last press or release
    const void* lender = nullptr;  // the synthesis object it was last typed through
};

struct ThreadInjection;
void giveBackLentKeys(ThreadInjection& injection, const void* lender);

// One injecting thread's own connection and what it keeps between calls.
struct ThreadInjection {
    QString displayName;
    std::unique_ptr<XDisplayConnection> connection;
    std::unique_ptr<XKeyboardMap> keyboard;
    QString lastFailure;          // the display last reported as unreachable: logged once
    int32_t wheelRemainder = 0;   // wheel units short of a whole notch
    std::vector<uint8_t> held;    // keys pressed through this connection and not released
    std::vector<LentKey> lent;    // key codes lent to characters, given back when the injection ends
    uint64_t uses = 0;            // presses and releases of lent keys so far: their age

    ThreadInjection();
    ~ThreadInjection();
    bool live() const { return connection && connection->get() && !connection->lost(); }
    void close() {
        giveBackLentKeys(*this, nullptr);
        keyboard.reset();
        connection.reset();
        held.clear();
        wheelRemainder = 0;
    }
    // The keyboard's lookups leave the lent codes alone.
    void lentChanged() {
        if (!keyboard)
            return;
        std::vector<uint8_t> keycodes;
        for (const LentKey& key : lent)
            keycodes.push_back(key.keycode);
        keyboard->passBy(keycodes);
    }
};

thread_local ThreadInjection tInjection;
// The thread's injection while it exists: a synthesis object destroyed after it (a static one at
// the process's exit) finds nothing to give back, and one destroyed on a thread that never
// injected creates nothing.
thread_local ThreadInjection* tLiveInjection = nullptr;

ThreadInjection::ThreadInjection() { tLiveInjection = this; }

ThreadInjection::~ThreadInjection() {
    close();
    tLiveInjection = nullptr;
}

void fakeKey(ThreadInjection& injection, uint8_t keycode, bool down) {
    XTestFakeKeyEvent(injection.connection->get(), keycode, down ? True : False, CurrentTime);
    auto& held = injection.held;
    const auto at = std::find(held.begin(), held.end(), keycode);
    if (down && at == held.end())
        held.push_back(keycode);
    else if (!down && at != held.end())
        held.erase(at);
}

void releaseIfHeld(ThreadInjection& injection, uint8_t keycode) {
    if (std::find(injection.held.begin(), injection.held.end(), keycode) != injection.held.end())
        fakeKey(injection, keycode, false);
}

void fakeClick(Display* display, unsigned int button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
}

// The core keyboard map as one read: `width` keysyms for each key code.
class CoreKeyboardMap {
public:
    explicit CoreKeyboardMap(Display* display) {
        XDisplayKeycodes(display, &FMinKeycode, &FMaxKeycode);
        KeySym* map = XGetKeyboardMapping(display, KeyCode(FMinKeycode), FMaxKeycode - FMinKeycode + 1, &FWidth);
        if (!map) {
            FWidth = 0;
            return;
        }
        FSyms.assign(map, map + size_t(FMaxKeycode - FMinKeycode + 1) * size_t(std::max(FWidth, 0)));
        XFree(map);
    }
    bool read() const { return FWidth > 0 && !FSyms.empty(); }
    int width() const { return FWidth; }
    int minKeycode() const { return FMinKeycode; }
    int maxKeycode() const { return FMaxKeycode; }
    // No keysym at all: no key of the layout, free for a character to borrow.
    bool free(int keycode) const {
        const std::span<const KeySym> syms = row(keycode);
        return !syms.empty() && std::all_of(syms.begin(), syms.end(), [](KeySym s) { return s == NoSymbol; });
    }
    // Still bound as a lent key of this keysym: nothing else (a new layout) took the code over.
    bool carries(int keycode, KeySym keysym) const {
        const std::span<const KeySym> syms = row(keycode);
        return !syms.empty() && syms[0] == keysym &&
               std::all_of(syms.begin(), syms.end(), [&](KeySym s) { return s == keysym || s == NoSymbol; });
    }

private:
    std::span<const KeySym> row(int keycode) const {
        if (!read() || keycode < FMinKeycode || keycode > FMaxKeycode)
            return {};
        return std::span<const KeySym>(FSyms).subspan(size_t(keycode - FMinKeycode) * size_t(FWidth), size_t(FWidth));
    }

    int FMinKeycode = 0;
    int FMaxKeycode = 0;
    int FWidth = 0;
    std::vector<KeySym> FSyms;
};

// The keysym on both levels of the first group, so that a Shift held makes no difference.
void bind(Display* display, uint8_t keycode, KeySym keysym, int width) {
    std::vector<KeySym> syms(size_t(width), NoSymbol);
    syms[0] = keysym;
    if (width > 1)
        syms[1] = keysym;
    XChangeKeyboardMapping(display, keycode, width, syms.data(), 1);
}

// Every code last typed through `lender` (all of them for none) goes back to the map, a key still
// down on it released first: a key down when its code is given back would stay down for good. A
// code the map no longer carries as lent (a new layout took it over) is left as it is.
void giveBackLentKeys(ThreadInjection& injection, const void* lender) {
    const auto returned = [&](const LentKey& key) { return lender == nullptr || key.lender == lender; };
    if (std::none_of(injection.lent.begin(), injection.lent.end(), returned))
        return;
    if (injection.live()) {
        Display* display = injection.connection->get();
        for (const LentKey& key : injection.lent)
            if (returned(key))
                releaseIfHeld(injection, key.keycode);
        const CoreKeyboardMap map(display);
        for (const LentKey& key : injection.lent)
            if (returned(key) && map.carries(key.keycode, key.keysym))
                bind(display, key.keycode, NoSymbol, map.width());
        XSync(display, False);
    }
    std::erase_if(injection.lent, returned);
    injection.lentChanged();
}

class XTestInputSynthesis final : public IInputSynthesis {
public:
    ~XTestInputSynthesis() override {
        if (tLiveInjection)
            giveBackLentKeys(*tLiveInjection, this);
    }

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

    void EndInjection() override {
        if (tLiveInjection)
            giveBackLentKeys(*tLiveInjection, nullptr);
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

    // Each character is typed on a key code of its own: one lent to it earlier, else a free one
    // (highest first), else the one whose last use lies furthest back. Only the last takes a
    // character from a client that has not read it yet, and only when more characters than free
    // codes were typed in one injection.
    uint32_t typeUnicode(ThreadInjection& injection, std::span<const TInputRecord> run) {
        Display* display = injection.connection->get();
        const CoreKeyboardMap map(display);
        if (!map.read())
            return 0;
        forgetOverwritten(injection, map);
        uint32_t typed = 0;
        for (const TInputRecord& record : run) {
            auto key = std::find_if(injection.lent.begin(), injection.lent.end(),
                                    [&](const LentKey& k) { return k.character == record.Character; });
            if (key == injection.lent.end() && record.Up) {
                ++typed;  // nothing of it is down
                continue;
            }
            if (key == injection.lent.end()) {
                const KeySym keysym = xkb_utf32_to_keysym(uint32_t(record.Character));
                if (keysym == NoSymbol) {
                    PlatformLog::write(QStringLiteral("[InputSynthesis] U+%1 has no keysym; not typed")
                                           .arg(uint32_t(record.Character), 4, 16, QLatin1Char('0')),
                                       false);
                    continue;
                }
                key = lend(injection, map, record.Character, keysym);
                if (key == injection.lent.end()) {
                    PlatformLog::write(QStringLiteral("[InputSynthesis] no free key code to type a character with"), true);
                    break;
                }
            }
            key->lastUse = ++injection.uses;
            key->lender = this;
            fakeKey(injection, key->keycode, !record.Up);
            ++typed;
        }
        injection.lentChanged();
        return typed;
    }

    std::vector<LentKey>::iterator lend(ThreadInjection& injection, const CoreKeyboardMap& map, char32_t character,
                                        KeySym keysym) {
        Display* display = injection.connection->get();
        auto& lent = injection.lent;
        // The map was read before this call lent anything: a code lent since still reads free.
        for (int keycode = map.maxKeycode(); keycode >= map.minKeycode(); --keycode) {
            const bool taken = std::any_of(lent.begin(), lent.end(), [&](const LentKey& k) { return k.keycode == keycode; });
            if (!taken && map.free(keycode)) {
                bind(display, uint8_t(keycode), keysym, map.width());
                lent.push_back({.keycode = uint8_t(keycode), .character = character, .keysym = keysym});
                return lent.end() - 1;
            }
        }
        const auto oldest = std::min_element(lent.begin(), lent.end(),
                                             [](const LentKey& a, const LentKey& b) { return a.lastUse < b.lastUse; });
        if (oldest == lent.end())
            return oldest;
        releaseIfHeld(injection, oldest->keycode);
        bind(display, oldest->keycode, keysym, map.width());
        *oldest = {.keycode = oldest->keycode, .character = character, .keysym = keysym};
        return oldest;
    }

    // A code lent earlier that the map no longer carries as lent (a new layout replaced the whole
    // map) is no longer ours to use or to give back; a key still down on it is let go of.
    static void forgetOverwritten(ThreadInjection& injection, const CoreKeyboardMap& map) {
        const auto overwritten = [&](const LentKey& key) { return !map.carries(key.keycode, key.keysym); };
        for (const LentKey& key : injection.lent)
            if (overwritten(key))
                releaseIfHeld(injection, key.keycode);
        std::erase_if(injection.lent, overwritten);
    }
};

}  // namespace

std::shared_ptr<IInputSynthesis> IInputSynthesis::create() { return std::make_shared<XTestInputSynthesis>(); }
