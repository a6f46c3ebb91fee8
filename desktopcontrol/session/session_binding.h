#pragma once
// What the session is bound to: the real-time client and the file-transfer engine, both owned by
// the main window and held here weakly, so that one destroyed first simply reads as none. Shared by
// the facade, which binds them, and the services, which find their peers through it. Any thread.

#include "desktopcontrol/secure_pack_send.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class IFileTransfer;
class IPeer;
class SessionLog;
class TWebRtcClientVcl;
class TZRTCFileTransfer;

class SessionBinding {
public:
    explicit SessionBinding(SessionLog& Log) : FLog(Log) {}
    SessionBinding(const SessionBinding&) = delete;
    SessionBinding& operator=(const SessionBinding&) = delete;

    // Null while nothing is bound or once the bound client is gone.
    std::shared_ptr<TWebRtcClientVcl> Client() const;
    // The client's peer of that id; null without a client or for a peer it does not hold (a
    // failing lookup is logged "[GetPeer] EX ").
    std::shared_ptr<IPeer> Peer(const QString& id) const;
    // The peer's own rule (device "PC", full version above 40704005); false for an unknown peer.
    bool PeerAcceptsJSON(const QString& id) const;
    // Binds Value under a new binding number (even for the same client, so that a handler of the
    // earlier binding stays dead); null unbinds. Under the binding's lock, Unhook runs for a
    // previous client that is not Value, then Hook for Value with its number.
    void BindClient(const std::shared_ptr<TWebRtcClientVcl>& Value,
                    const std::function<void(TWebRtcClientVcl& Previous)>& Unhook,
                    const std::function<void(TWebRtcClientVcl& Client, uint64_t Binding)>& Hook);
    // Whether a handler hooked under Binding is still the current one's.
    bool IsCurrent(uint64_t Binding) const { return Binding != 0 && FBinding.load() == Binding; }

    std::shared_ptr<TZRTCFileTransfer> Engine() const;
    void SetEngine(const std::shared_ptr<TZRTCFileTransfer>& Value);
    // What the session's own operations call: the engine, unless a stand-in was put here (tests
    // record the session's calls this way); null restores the engine.
    std::shared_ptr<IFileTransfer> EngineCalls() const;
    void UseEngineCalls(const std::shared_ptr<IFileTransfer>& Calls);

    // The session's end: no binding is current any more; what was bound, for the last unhooking.
    std::pair<std::shared_ptr<TWebRtcClientVcl>, std::shared_ptr<TZRTCFileTransfer>> Release();

    // The client's figures of a data channel: its buffered amount (-2 without a client or on a
    // failure), the same once it fell below Limit or MaxWait passed, and its send queue's bound
    // (false when not read). A failure is logged "[GetDCBufferedAmount] EX " and so on.
    int64_t BufferedAmount(uint64_t DataChannel) const;
    int64_t WaitBufferedBelow(uint64_t DataChannel, int64_t Limit, std::chrono::milliseconds MaxWait) const;
    bool MaxSendQueueSize(uint64_t DataChannel, int64_t& Size) const;

    // The guarded sends (secure_pack_send.h) over this binding's peers and the session's log.
    TSecureSendLink SendLink() const;
    // A text through the guarded send (3000 ms), empty or not; false when it did not go. What
    // throws is the caller's to log.
    bool SendSecured(const QString& idPeer, const QString& Text) const;
    // A text command through the guarded send (3000 ms); false when it did not go, or for an
    // empty text (one the codec could not write, logged there). An exception is logged
    // "[Operation] EX ", as an error when ErrorLine is set.
    bool SendText(const char* Operation, const QString& idPeer, const QString& Text, bool ErrorLine) const;

private:
    SessionLog& FLog;
    mutable std::mutex FLock;  // guards the three bindings below
    std::weak_ptr<TWebRtcClientVcl> FClient;
    std::weak_ptr<TZRTCFileTransfer> FEngine;
    std::weak_ptr<IFileTransfer> FEngineCalls;
    // Which binding of the client is current; 0 = none.
    std::atomic<uint64_t> FBinding{0};
};
