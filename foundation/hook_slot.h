#pragma once
// Where the foundation finds a neighbour it may call but not link: the subsystem that implements
// the neighbour's hooks installs them once at start, and until then (or after it removed them) a
// fallback answers with the neutral result. Reading and installing are safe from any thread; the
// installer keeps ownership and removes its hooks before destroying them.

#include <atomic>

// The line a fallback logs (debug only): "[<operation>] no <part> registered".
void LogUnregisteredHook(const char* operation, const char* part);

template <class Hooks>
class HookSlot {
public:
    explicit HookSlot(Hooks& fallback) : FFallback(fallback) {}
    HookSlot(const HookSlot&) = delete;
    HookSlot& operator=(const HookSlot&) = delete;

    Hooks& current() const {
        Hooks* installed = FInstalled.load();
        return installed ? *installed : FFallback;
    }
    // nullptr brings the fallback back.
    void install(Hooks* hooks) { FInstalled.store(hooks); }

private:
    Hooks& FFallback;
    std::atomic<Hooks*> FInstalled{nullptr};
};

// The program's one slot for Hooks, falling back on a Neutral instance; both live until the end.
template <class Hooks, class Neutral>
HookSlot<Hooks>& NeutralBackedSlot() {
    static Neutral neutral;
    static HookSlot<Hooks> slot(neutral);
    return slot;
}
