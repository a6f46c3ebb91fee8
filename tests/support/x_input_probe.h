#pragma once
// A window of an ordinary X client that covers a test display, holds the input focus and records
// what arrives in it: keys with the keysym the client reads (its layout and modifiers applied),
// buttons and pointer motion. Its own thread reads the events as they come, as a live client
// would, so that a key whose map changes right after it is read with the map it was typed with.

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;
struct _XkbDesc;

struct XProbeEvent {
    enum class TKind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion };
    TKind Kind;
    unsigned int Keycode = 0;
    unsigned long Keysym = 0;  // KeyDown, KeyUp: the keysym the client reads
    char32_t Character = 0;    // that keysym as a character, 0 for none
    unsigned int State = 0;    // modifier and button mask before the event
    unsigned int Button = 0;
    int RootX = 0;
    int RootY = 0;
};

class XInputProbe {
public:
    XInputProbe(const QString& display, int width, int height);
    ~XInputProbe();
    XInputProbe(const XInputProbe&) = delete;
    XInputProbe& operator=(const XInputProbe&) = delete;

    bool opened() const { return FDisplay != nullptr; }
    std::vector<XProbeEvent> Events() const;
    void Clear();
    // Waits (polling, up to the deadline) until Done holds for the events recorded so far.
    bool WaitFor(const std::function<bool(const std::vector<XProbeEvent>&)>& Done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The characters of the key presses, in order.
    std::u32string TypedCharacters() const;
    // The keysyms of the key presses, in order.
    std::vector<unsigned long> PressedKeysyms() const;
    // What the probe saw, one event a line, for a failure's message.
    std::string Described() const;

private:
    void Run();
    // The keysym the client reads for a key event, from the keyboard map the server has now.
    unsigned long LookUp(unsigned int keycode, unsigned int state);

    _XDisplay* FDisplay = nullptr;
    unsigned long FWindow = 0;
    // The probe's own copy of the keyboard map, loaded again whole after the server reports a
    // change, as toolkits do: under load, Xlib's piecemeal refresh stopped following the changes
    // after a few and read every key lent since as no keysym at all.
    _XkbDesc* FKeymap = nullptr;
    int FXkbEventBase = -1;
    bool FKeymapStale = true;
    mutable std::mutex FLock;  // guards FEvents
    std::vector<XProbeEvent> FEvents;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
