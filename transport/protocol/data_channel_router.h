#pragma once
// Where each kind of received data-channel message goes (received_peer_data.h): one handler per
// kind, registered with on<Kind>(handler). The router is built whole and then shared read-only
// (the client's event table holds it), so a library thread never reads a handler being assigned.
//
// Executor: every handler runs on the thread that routes, the real-time library's dispatch thread
// of the sending peer, one message at a time per peer; a handler with slow or window work hands it
// on itself. A kind with no handler is dropped, counted in Unrouted().

#include "transport/protocol/received_peer_data.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class IPeer;

class DataChannelRouter {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    template <class Kind, class Handler>
    DataChannelRouter& on(Handler&& handler) {
        FHandlers[IndexOf<Kind>()] = [handler = std::forward<Handler>(handler)](const TPeerRef& Sender,
                                                                                  const ReceivedPeerData& Message) {
            handler(Sender, std::get<Kind>(Message));
        };
        return *this;
    }

    template <class Kind>
    bool Handles() const {
        return bool(FHandlers[IndexOf<Kind>()]);
    }

    // Hands the message to the handler of its kind. Any thread (see above).
    void Route(const TPeerRef& Sender, const ReceivedPeerData& Message) const;

    uint64_t Unrouted() const { return FUnrouted.load(); }

private:
    template <class Kind, size_t I = 0>
    static constexpr size_t IndexOf() {
        static_assert(I < std::variant_size_v<ReceivedPeerData>, "not a kind of ReceivedPeerData");
        if constexpr (std::is_same_v<Kind, std::variant_alternative_t<I, ReceivedPeerData>>)
            return I;
        else
            return IndexOf<Kind, I + 1>();
    }

    std::array<std::function<void(const TPeerRef&, const ReceivedPeerData&)>, std::variant_size_v<ReceivedPeerData>>
        FHandlers;
    mutable std::atomic<uint64_t> FUnrouted{0};
};

using DataChannelRouterPtr = std::shared_ptr<const DataChannelRouter>;
