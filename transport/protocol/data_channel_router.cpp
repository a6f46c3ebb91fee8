#include "transport/protocol/data_channel_router.h"

void DataChannelRouter::Route(const TPeerRef& Sender, const ReceivedPeerData& Message) const {
    if (const auto& handler = FHandlers[Message.index()])
        handler(Sender, Message);
    else
        FUnrouted.fetch_add(1);
}
