#include "native/quol/data_channel.h"

#include "native/quol/library_worker.h"
#include "native/quol/quol_log.h"

#include <cstring>

namespace quol {
namespace {

constexpr auto CloseRequestWait = std::chrono::seconds(60);
constexpr auto CloseGrace = std::chrono::milliseconds(250);

bool orderedOf(GstWebRTCDataChannel* channel) {
    gboolean ordered = TRUE;
    g_object_get(channel, "ordered", &ordered, nullptr);
    return ordered;
}

bool openInWebrtcbin(GstWebRTCDataChannel* channel) {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(channel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

}  // namespace

std::string DataChannel::labelOf(GstWebRTCDataChannel* channel) {
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    std::string result = label ? label : "";
    g_free(label);
    return result;
}

std::shared_ptr<DataChannel> DataChannel::wrap(GstWebRTCDataChannel* channel, std::weak_ptr<IChannelOwner> owner,
                                               Role role, MessageObserver observer) {
    if (!channel)
        return nullptr;
    std::shared_ptr<DataChannel> wrapped(new DataChannel(channel, std::move(owner), role, std::move(observer)));
    wrapped->connectSignals();
    return wrapped;
}

DataChannel::DataChannel(GstWebRTCDataChannel* channel, std::weak_ptr<IChannelOwner> owner, Role role,
                         MessageObserver observer)
    : FChannel(static_cast<GstWebRTCDataChannel*>(g_object_ref(channel))),
      FOwner(std::move(owner)),
      FRole(role),
      FLabel(labelOf(channel)),
      FOrdered(orderedOf(channel)),
      FJoiner(MaxSendQueue),
      FObserver(std::move(observer)) {}

DataChannel::~DataChannel() {
    FSignals.disconnectAll();
    g_object_unref(FChannel);
}

void DataChannel::connectSignals() {
    const std::weak_ptr<DataChannel> self = weak_from_this();
    FSignals.add(FChannel, connectWeak(FChannel, "on-open", G_CALLBACK(onOpen), self));
    FSignals.add(FChannel, connectWeak(FChannel, "on-close", G_CALLBACK(onClose), self));
    FSignals.add(FChannel, connectWeak(FChannel, "on-message-data", G_CALLBACK(onMessageData), self));
    FSignals.add(FChannel, connectWeak(FChannel, "on-message-string", G_CALLBACK(onMessageString), self));
    FSignals.add(FChannel, connectWeak(FChannel, "notify::buffered-amount", G_CALLBACK(onBufferedAmount), self));
}

void DataChannel::checkReady() {
    // A channel the remote side opened is usually open already when webrtcbin hands it over,
    // and its on-open has gone by.
    if (openInWebrtcbin(FChannel))
        becameReady();
}

void DataChannel::becameReady() {
    if (FReadyInWebrtcbin.exchange(true))
        return;
    if (const auto owner = FOwner.lock())
        owner->channelReady(shared_from_this());
}

bool DataChannel::markOpen() {
    gint id = -1;
    g_object_get(FChannel, "id", &id, nullptr);
    FStreamId = id;
    State expected = State::Connecting;
    return FState.compare_exchange_strong(expected, State::Open);
}

bool DataChannel::isOpen() const { return FState == State::Open; }

std::string DataChannel::stateName() const {
    switch (FState.load()) {
    case State::Connecting: return "connecting";
    case State::Open: return "open";
    case State::Closing: return "closing";
    case State::Closed: return "closed";
    }
    return "closed";
}

bool DataChannel::send(const std::uint8_t* data, std::size_t size) {
    if (!data && size > 0)
        return false;
    std::lock_guard guard(FSendLock);
    if (FState != State::Open)
        return false;
    const auto owner = FOwner.lock();
    if (!owner)
        return false;
    const std::uint64_t queued = static_cast<std::uint64_t>(std::max<std::int64_t>(0, bufferedAmount()));
    if (size > MaxSendQueue || queued + size > MaxSendQueue) {
        logDebug("[DataChannel.send] send queue full on \"" + FLabel + "\": " + std::to_string(queued) + " + " +
                 std::to_string(size));
        return false;
    }
    bool sent;
    if (owner->splitsMessages()) {
        if (!FOrdered && size > MaxPiecePayload) {
            // Pieces of an unordered channel may overtake each other and could not be rejoined.
            logWarning("[DataChannel.send] a message of " + std::to_string(size) +
                       " bytes is too large for the unordered channel \"" + FLabel + "\"");
            return false;
        }
        sent = splitMessage(data, size, [this](std::uint8_t header, const std::uint8_t* payload, std::size_t length) {
            auto* piece = static_cast<std::uint8_t*>(g_malloc(length + 1));
            piece[0] = header;
            if (length > 0)
                std::memcpy(piece + 1, payload, length);
            return pushPiece(g_bytes_new_take(piece, length + 1));
        });
    } else {
        if (size > owner->wireLimit()) {
            logWarning("[DataChannel.send] a message of " + std::to_string(size) + " bytes exceeds what the peer takes (" +
                       std::to_string(owner->wireLimit()) + ") on \"" + FLabel + "\"");
            return false;
        }
        sent = pushPiece(size == 0 ? nullptr : g_bytes_new(data, size));
    }
    if (!sent) {
        // A message cut in the middle cannot be rejoined on the other side: the channel is done.
        FState = State::Closed;
        wakeDrainWaiters();
        return false;
    }
    ++FMessagesSent;
    FBytesSent += size;
    return true;
}

bool DataChannel::pushPiece(GBytes* bytes) {
    GError* error = nullptr;
    const bool pushed = gst_webrtc_data_channel_send_data_full(FChannel, bytes, &error);
    if (bytes)
        g_bytes_unref(bytes);
    if (!pushed) {
        logWarning("[DataChannel.send] webrtcbin refused a message on \"" + FLabel +
                   "\": " + (error ? error->message : "no reason given"));
        g_clear_error(&error);
    }
    return pushed;
}

std::int64_t DataChannel::bufferedAmount() const {
    guint64 amount = 0;
    g_object_get(FChannel, "buffered-amount", &amount, nullptr);
    return static_cast<std::int64_t>(amount);
}

std::int64_t DataChannel::waitBufferedBelow(std::int64_t limit, std::chrono::milliseconds maxWait) {
    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    for (;;) {
        const std::uint64_t seen = FDrained.generation();
        if (FState != State::Open)
            return 0;  // nothing more drains; the next send tells the sender
        const std::int64_t amount = bufferedAmount();
        if (amount < limit)
            return amount;
        if (!FDrained.waitPast(seen, deadline))
            return amount;
    }
}

void DataChannel::wakeDrainWaiters() { FDrained.raise(); }

ChannelStatistics DataChannel::statistics() const {
    ChannelStatistics statistics;
    statistics.maxSendQueue = MaxSendQueue;
    statistics.messagesSent = FMessagesSent;
    statistics.messagesReceived = FMessagesReceived;
    statistics.bytesSent = FBytesSent;
    statistics.bytesReceived = FBytesReceived;
    return statistics;
}

void DataChannel::observe(MessageObserver observer) {
    {
        std::lock_guard guard(FObserverLock);
        FObserver = std::move(observer);
    }
    if (const auto owner = FOwner.lock())
        owner->postToDispatch([self = weak_from_this()] {
            if (const auto channel = self.lock())
                channel->drainInbox();
        });
}

void DataChannel::close() {
    bool requested = false;
    {
        // Waits for a message being sent, so that all its pieces are queued before the close.
        std::lock_guard guard(FSendLock);
        const State state = FState;
        if (state == State::Closing || state == State::Closed)
            return;
        FState = State::Closing;
        wakeDrainWaiters();
        if (state == State::Connecting) {
            finishClose();
            return;
        }
        const auto owner = FOwner.lock();
        if (owner && owner->splitsMessages()) {
            auto* piece = static_cast<std::uint8_t*>(g_malloc(1));
            piece[0] = PieceCloseRequest;
            FCloseRequested = true;  // before the push: its notification must not close early
            requested = pushPiece(g_bytes_new_take(piece, 1));
            FCloseRequested = requested;
        }
    }
    if (requested) {
        // The other library closes the channel once everything before has arrived; should it
        // never do so, the channel is closed from here all the same.
        LibraryWorker::instance().postDelayed(CloseRequestWait, [self = weak_from_this()] {
            if (const auto channel = self.lock())
                channel->finishClose();
        });
        return;
    }
    if (bufferedAmount() == 0)
        closeAfterGrace();
    // Otherwise the buffered-amount notification does once the queue is empty.
}

void DataChannel::closeAfterGrace() {
    // The queue is empty, but the last piece may still sit in the SCTP encoder: give it a moment.
    if (FGraceScheduled.exchange(true))
        return;
    LibraryWorker::instance().postDelayed(CloseGrace, [self = weak_from_this()] {
        if (const auto channel = self.lock())
            channel->finishClose();
    });
}

void DataChannel::finishClose() {
    if (FCloseIssued.exchange(true))
        return;
    // Never from inside webrtcbin's handlers: the library's own thread closes it.
    LibraryWorker::instance().post([self = shared_from_this()] {
        if (self->FDetached)
            return;  // the peer connection went first and took the channel with it
        gst_webrtc_data_channel_close(self->FChannel);
        self->FState = State::Closed;
        self->wakeDrainWaiters();
        if (const auto owner = self->FOwner.lock())
            owner->channelClosed(self);
    });
}

void DataChannel::detach() {
    FDetached = true;
    FState = State::Closed;
    wakeDrainWaiters();
    FSignals.disconnectAll();
}

bool DataChannel::resetOnWire() {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(FChannel, "ready-state", &state, nullptr);
    if (state != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
        return false;
    gst_webrtc_data_channel_close(FChannel);
    return true;
}

bool DataChannel::closedOnWire() const {
    GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
    g_object_get(FChannel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
}

void DataChannel::watchWireState(const std::shared_ptr<ChangeSignal>& changed, SignalConnections& watches) {
    const auto raise = +[](GstWebRTCDataChannel*, GParamSpec*, gpointer data) {
        if (const auto signal = ownerOf<ChangeSignal>(data))
            signal->raise();
    };
    watches.add(FChannel, connectWeak(FChannel, "notify::ready-state", G_CALLBACK(raise), std::weak_ptr<ChangeSignal>(changed)));
}

void DataChannel::received(const std::uint8_t* data, std::size_t size) {
    const auto owner = FOwner.lock();
    if (!owner)
        return;
    owner->peerHeard();
    if (FRole == Role::KeepAlive || FRole == Role::PeerKeepAlive)
        return;
    const State state = FState;
    if (state == State::Connecting || state == State::Closed)
        return;  // nothing reaches the program before the peer is verified
    if (!owner->splitsMessages()) {
        deliver(std::vector<std::uint8_t>(data, data + size));
        return;
    }
    std::vector<std::uint8_t> message;
    switch (FJoiner.feed(data, size, message)) {
    case MessageJoiner::Result::Complete:
        deliver(std::move(message));
        break;
    case MessageJoiner::Result::Dropped:
        if (!FJoinErrorLogged)
            logWarning("[DataChannel.received] a malformed or oversized message was dropped on \"" + FLabel + "\"");
        FJoinErrorLogged = true;
        break;
    case MessageJoiner::Result::CloseRequest:
        // Everything the other side sent on this channel has arrived.
        FState = State::Closed;
        finishClose();
        break;
    case MessageJoiner::Result::Incomplete:
        break;
    }
}

void DataChannel::deliver(std::vector<std::uint8_t>&& message) {
    ++FMessagesReceived;
    FBytesReceived += message.size();
    const auto owner = FOwner.lock();
    if (!owner)
        return;
    owner->postToDispatch([self = weak_from_this(), message = std::move(message)]() mutable {
        const auto channel = self.lock();
        if (!channel)
            return;
        channel->FInbox.push_back(std::move(message));
        channel->drainInbox();
    });
}

void DataChannel::drainInbox() {
    MessageObserver observer;
    {
        std::lock_guard guard(FObserverLock);
        observer = FObserver;
    }
    if (!observer)
        return;
    while (!FInbox.empty()) {
        const std::vector<std::uint8_t> message = std::move(FInbox.front());
        FInbox.pop_front();
        observer(message.data(), message.size());
    }
}

void DataChannel::onOpen(GstWebRTCDataChannel*, gpointer data) {
    shielded("DataChannel.onOpen", [&] {
        if (const auto self = ownerOf<DataChannel>(data))
            self->becameReady();
    });
}

void DataChannel::onClose(GstWebRTCDataChannel*, gpointer data) {
    shielded("DataChannel.onClose", [&] {
        const auto self = ownerOf<DataChannel>(data);
        if (!self)
            return;
        self->FState = State::Closed;
        self->FCloseIssued = true;
        self->wakeDrainWaiters();
        if (const auto owner = self->FOwner.lock())
            owner->channelClosed(self);
    });
}

void DataChannel::onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
    shielded("DataChannel.onMessageData", [&] {
        const auto self = ownerOf<DataChannel>(data);
        if (!self)
            return;
        gsize size = 0;
        const auto* payload = bytes ? static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size)) : nullptr;
        static const std::uint8_t Empty = 0;
        self->received(payload ? payload : &Empty, payload ? size : 0);
    });
}

void DataChannel::onMessageString(GstWebRTCDataChannel*, const gchar* text, gpointer data) {
    shielded("DataChannel.onMessageString", [&] {
        const auto self = ownerOf<DataChannel>(data);
        if (!self)
            return;
        static const gchar Empty = 0;
        const gchar* value = text ? text : &Empty;
        self->received(reinterpret_cast<const std::uint8_t*>(value), std::strlen(value));
    });
}

void DataChannel::onBufferedAmount(GstWebRTCDataChannel*, GParamSpec*, gpointer data) {
    shielded("DataChannel.onBufferedAmount", [&] {
        // Emitted from inside a send as well: no lock here but the waiters' own.
        const auto self = ownerOf<DataChannel>(data);
        if (self)
            self->wakeDrainWaiters();
        if (self && self->FState == State::Closing && !self->FCloseRequested && self->bufferedAmount() == 0)
            self->closeAfterGrace();
    });
}

}  // namespace quol
