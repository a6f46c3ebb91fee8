#pragma once
// Stands between X clients and a test's Xvfb on a loopback TCP display ("127.0.0.1:N") and kills
// the server the moment a client sends a chosen request: an X server that goes away in the
// middle of a query, at a point the test decides. Requests before it pass through unchanged.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class XvfbDisplay;

class XServerCutter {
public:
    // Sees each client request whole (little-endian clients); true kills the server.
    using Trigger = std::function<bool(const QByteArray& request)>;

    XServerCutter(XvfbDisplay& server, Trigger trigger);
    ~XServerCutter();
    XServerCutter(const XServerCutter&) = delete;
    XServerCutter& operator=(const XServerCutter&) = delete;

    bool listening() const { return FListener >= 0; }
    QString displayName() const { return FDisplayName; }
    bool serverKilled() const { return FKilled.load(); }

    // Triggers: a request of that core opcode; a QueryExtension of that extension name.
    static Trigger onOpcode(uint8_t opcode);
    static Trigger onExtensionQuery(const QByteArray& extensionName);

private:
    void run();
    void relay(int client);

    XvfbDisplay& FServer;
    Trigger FTrigger;
    int FListener = -1;
    int FWakeRead = -1;
    int FWakeWrite = -1;
    QString FDisplayName;
    std::atomic<bool> FKilled{false};
    std::thread FThread;
};
