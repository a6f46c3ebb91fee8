#pragma once
// Whether the X server of a display answers, asked over XCB and on a connection kept between
// probes. XCB reports a lost server as the connection's error state and never ends the process,
// also when the server goes away in the middle of the connection's own setup: the one moment
// Xlib gives no hook for. Probes run often (each local frame attaches to the desktop), so a
// probe is one round trip, and a new connection is made only for another display or after a loss.

#include <QString>

struct xcb_connection_t;

class XServerProbe {
public:
    XServerProbe() = default;
    ~XServerProbe();
    XServerProbe(const XServerProbe&) = delete;
    XServerProbe& operator=(const XServerProbe&) = delete;

    // The server of `display` accepts a connection and answers a request on it. Not thread-safe:
    // the owner serialises its probes.
    bool answers(const QString& display);

private:
    void disconnect();

    QString FDisplay;
    xcb_connection_t* FConnection = nullptr;
};
