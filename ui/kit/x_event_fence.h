#pragma once
// Runs work once the program has handled every X event the server sent it before the call. The
// server sends a client's events in order and Qt handles them in that order on the main thread,
// so a change of a property on a window of our own, asked for now, comes back after all of them.
// That tells an event already on its way (another program's copy made just before) from one that
// follows. Main thread only. Off an X display the work runs at once.

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <deque>
#include <functional>

struct xcb_connection_t;

class XEventFence : public QAbstractNativeEventFilter {
public:
    XEventFence();
    ~XEventFence() override;
    XEventFence(const XEventFence&) = delete;
    XEventFence& operator=(const XEventFence&) = delete;

    void after(std::function<void()> work);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* FConnection = nullptr;
    uint32_t FWindow = 0;  // an input-only window nobody sees, whose property changes come back
    uint32_t FAtom = 0;
    std::deque<std::function<void()>> FWaiting;  // in the order their property changes were asked for
};
