#pragma once
// A private network namespace for tests of what the program broadcasts on its network: loopback
// up and one veth pair inside it, "wol0" (10.79.0.2/24, the namespace's default route, so that a
// broadcast to 255.255.255.255 has a way out) and its other end "wolcap", where every frame that
// leaves wol0 arrives and is captured with an AF_PACKET socket. Nothing reaches the host's own
// network. The namespace goes when the object goes, whatever the test's outcome (processes still
// inside keep it alive until they end; its name goes at once).
// Needs root (ip netns); unavailable() says why it cannot be made here.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class BroadcastCaptureNamespace {
public:
    BroadcastCaptureNamespace();
    ~BroadcastCaptureNamespace();
    BroadcastCaptureNamespace(const BroadcastCaptureNamespace&) = delete;
    BroadcastCaptureNamespace& operator=(const BroadcastCaptureNamespace&) = delete;

    // Why the namespace cannot be made on this machine; nothing when it can.
    static std::optional<std::string> unavailable();

    // "" when everything is in place (the capture open), else the step that failed.
    const std::string& problem() const { return FProblem; }
    QString name() const { return FName; }
    // The address of wol0, the one the namespace's programs reach each other by.
    static QString address() { return QStringLiteral("10.79.0.2"); }
    // The command that runs a program inside ("ip netns exec NAME"): it goes before the program.
    QStringList runIn() const;
    // Runs `work` on a thread of its own that has entered the namespace, and waits for it: what
    // it sends goes out of wol0. False when the thread could not enter.
    bool runInside(const std::function<void()>& work) const;
    // Moves the calling thread into the namespace until leaveOnThisThread (or the object's end,
    // which must come on the same thread): threads it starts meanwhile are born inside, so a
    // window made here sends from inside. False when it could not enter: then nothing may send.
    bool enterOnThisThread();
    void leaveOnThisThread();

    struct UdpFrame {
        QString destination;  // dotted IPv4
        quint16 port = 0;
        QByteArray payload;
    };
    // The IPv4 UDP frames captured since the last call, in their order; waits up to `wait` until
    // at least `atLeast` of them are there (0: takes only what has arrived).
    std::vector<UdpFrame> udpFrames(std::size_t atLeast, std::chrono::milliseconds wait);

private:
    bool ip(const QStringList& arguments);

    QString FName;
    bool FMade = false;
    int FCapture = -1;
    int FHome = -1;  // the entered thread's own namespace, while it is away
    std::string FProblem;
};
