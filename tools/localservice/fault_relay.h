#pragma once
// A loopback forwarder in front of the service's port, for the faults the service itself cannot
// make: Qt's web socket answers pings on its own, so a withheld pong must be withheld on the
// wire. It can hold bytes either way, reset every connection without a close frame, and refuse
// new connections for a while (measured on the replaceable clock).

#include "platform/clock.h"
#include "tools/localservice/own_thread.h"

#include <QObject>
#include <QTcpServer>
#include <chrono>

class ByteTunnel;

class FaultRelayCore : public QObject {
    Q_OBJECT
public:
    FaultRelayCore();
    // Listens on 127.0.0.1 (any free port) and forwards to 127.0.0.1:`targetPort`; the port, or 0.
    quint16 listen(quint16 targetPort);
    void holdToServer(bool hold);
    void holdToClient(bool hold);
    void resetAll();
    void refuseFor(std::chrono::milliseconds duration);
    int tunnelCount() const { return int(FTunnels.size()); }

private:
    void onNewConnection();
    void track(ByteTunnel* tunnel);

    QTcpServer FServer;
    quint16 FTargetPort = 0;
    bool FHoldToServer = false;
    bool FHoldToClient = false;
    IClock::TimePoint FRefuseUntil{};
    std::vector<ByteTunnel*> FTunnels;
};

class FaultRelay {
public:
    explicit FaultRelay(quint16 targetPort);
    quint16 port() const { return FPort; }
    // Bytes from the clients to the service (holding them keeps pongs and frames from arriving).
    void holdToServer(bool hold) { FCore.run([=](FaultRelayCore& core) { core.holdToServer(hold); }); }
    // Bytes from the service to the clients (holding them withholds the service's pongs).
    void holdToClient(bool hold) { FCore.run([=](FaultRelayCore& core) { core.holdToClient(hold); }); }
    void resetAll() { FCore.run([](FaultRelayCore& core) { core.resetAll(); }); }
    void refuseFor(std::chrono::milliseconds duration) {
        FCore.run([=](FaultRelayCore& core) { core.refuseFor(duration); });
    }
    int tunnelCount() { return FCore.run([](FaultRelayCore& core) { return core.tunnelCount(); }); }

private:
    OwnThread<FaultRelayCore> FCore;
    quint16 FPort = 0;
};
