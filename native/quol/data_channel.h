#pragma once
// One data channel of a peer connection around webrtcbin's channel: the program's view of its
// state (open only once the peer's certificate was verified), the split-and-rejoin framing with
// another of our libraries, the send-queue cap, the statistics, and the hand-over of received
// messages to the peer's dispatch thread.

#include "native/quol/change_signal.h"
#include "native/quol/gobject_glue.h"
#include "native/quol/handle_table.h"
#include "native/quol/message_framing.h"
#include "native/quol/rtc_engine.h"

#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quol {

class DataChannel;

// What a channel needs of its peer connection.
class IChannelOwner {
public:
    virtual ~IChannelOwner() = default;
    // Runs the job on the peer's dispatch thread (dropped once the peer is closed).
    virtual void postToDispatch(std::function<void()> job) = 0;
    // True when the remote side is another of our libraries (messages travel split).
    virtual bool splitsMessages() const = 0;
    // The largest message a standard peer takes whole.
    virtual std::size_t wireLimit() const = 0;
    // webrtcbin reports the channel open; the owner opens it for the program once verified.
    virtual void channelReady(const std::shared_ptr<DataChannel>& channel) = 0;
    // Something arrived from the peer (any channel): it is alive.
    virtual void peerHeard() = 0;
    // The channel closed, by the program or by the peer: the owner forgets it once its handle is gone.
    virtual void channelClosed(const std::shared_ptr<DataChannel>& channel) = 0;
};

class DataChannel : public std::enable_shared_from_this<DataChannel> {
public:
    // KeepAlive: our own keep-alive channel; PeerKeepAlive: the other library's. Neither ever
    // reaches the program.
    enum class Role { Local, Remote, KeepAlive, PeerKeepAlive };

    // Takes a reference of `channel` and connects to its signals.
    static std::shared_ptr<DataChannel> wrap(GstWebRTCDataChannel* channel, std::weak_ptr<IChannelOwner> owner,
                                             Role role, MessageObserver observer);
    ~DataChannel();

    // The label of a webrtcbin channel.
    static std::string labelOf(GstWebRTCDataChannel* channel);

    Role role() const { return FRole; }
    std::string label() const { return FLabel; }
    Handle handle() const { return FHandle; }
    // The SCTP stream the channel travels on, known once open (-1 before).
    int streamId() const { return FStreamId; }
    void setHandle(Handle handle) { FHandle = handle; }

    // Called by the owner once the channel is registered: reports it ready if webrtcbin opened it
    // already.
    void checkReady();
    // Called by the owner once the channel is open in webrtcbin and the peer is verified; true
    // the first time only.
    bool markOpen();
    bool isOpen() const;
    // True the first time only: the owner counts each closed channel once, however many ways
    // its close was heard.
    bool firstCloseHeard() { return !FCloseHeard.exchange(true); }
    // "connecting", "open", "closing" or "closed", as the program sees the channel.
    std::string stateName() const;
    bool readyInWebrtcbin() const { return FReadyInWebrtcbin; }

    bool send(const std::uint8_t* data, std::size_t size);
    std::int64_t bufferedAmount() const;
    // Blocks the calling thread until fewer than `limit` bytes wait in the send queue, the
    // channel is no longer open (0 then), or maxWait has passed; returns the amount. Woken by
    // webrtcbin's buffered-amount notification, so a sender refills the queue as soon as it
    // drains instead of looking again after a sleep. Never on a webrtcbin or dispatch thread.
    std::int64_t waitBufferedBelow(std::int64_t limit, std::chrono::milliseconds maxWait);
    ChannelStatistics statistics() const;
    // Any thread; messages that arrived before are delivered first, on the dispatch thread.
    void observe(MessageObserver observer);
    // The program's close: sends fail from now on, queued data drains, then the channel closes.
    void close();
    // The peer connection is going away: no more sends, no more signals.
    void detach();
    // The other side ended the connection: sends fail from now on.
    void peerEnded() {
        FState = State::Closed;
        wakeDrainWaiters();
    }
    // The peer connection is closing: the stream is reset on the wire so that the other side sees
    // the channel close. True when a reset went out. Library worker thread.
    bool resetOnWire();
    // True once webrtcbin holds the channel closed (the other side answered the reset).
    bool closedOnWire() const;
    // Raises `changed` at each change of webrtcbin's state of the channel (what closedOnWire
    // reads) until `watches` are disconnected; also after detach().
    void watchWireState(const std::shared_ptr<ChangeSignal>& changed, SignalConnections& watches);

private:
    enum class State { Connecting, Open, Closing, Closed };

    DataChannel(GstWebRTCDataChannel* channel, std::weak_ptr<IChannelOwner> owner, Role role,
                MessageObserver observer);
    void connectSignals();
    bool pushPiece(GBytes* bytes);
    void received(const std::uint8_t* data, std::size_t size);
    void deliver(std::vector<std::uint8_t>&& message);
    void drainInbox();
    void finishClose();
    void closeAfterGrace();
    // The queue moved or the channel left the open state: whoever waits for room looks again.
    void wakeDrainWaiters();

    static void onOpen(GstWebRTCDataChannel* channel, gpointer data);
    static void onClose(GstWebRTCDataChannel* channel, gpointer data);
    static void onMessageData(GstWebRTCDataChannel* channel, GBytes* bytes, gpointer data);
    static void onMessageString(GstWebRTCDataChannel* channel, const gchar* text, gpointer data);
    static void onBufferedAmount(GstWebRTCDataChannel* channel, GParamSpec* property, gpointer data);
    void becameReady();

    GstWebRTCDataChannel* FChannel;
    const std::weak_ptr<IChannelOwner> FOwner;
    const Role FRole;
    const std::string FLabel;
    const bool FOrdered;
    Handle FHandle = 0;
    SignalConnections FSignals;  // written on creation and detach only

    std::mutex FSendLock;  // one message at a time: its pieces stay together on the wire
    std::atomic<State> FState{State::Connecting};
    std::atomic<bool> FReadyInWebrtcbin{false};
    std::atomic<int> FStreamId{-1};
    std::atomic<bool> FCloseHeard{false};
    std::atomic<bool> FCloseIssued{false};
    std::atomic<bool> FDetached{false};
    std::atomic<bool> FGraceScheduled{false};
    std::atomic<bool> FCloseRequested{false};

    // Only on webrtcbin's delivering thread.
    MessageJoiner FJoiner;
    bool FJoinErrorLogged = false;

    std::mutex FObserverLock;  // guards FObserver
    MessageObserver FObserver;
    // Only on the dispatch thread: messages waiting for an observer.
    std::deque<std::vector<std::uint8_t>> FInbox;

    // Wakes the senders waiting in waitBufferedBelow.
    ChangeSignal FDrained;

    std::atomic<std::uint32_t> FMessagesSent{0};
    std::atomic<std::uint32_t> FMessagesReceived{0};
    std::atomic<std::uint64_t> FBytesSent{0};
    std::atomic<std::uint64_t> FBytesReceived{0};
};

}  // namespace quol
