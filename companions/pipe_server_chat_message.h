#pragma once
// SENDCHATMSG: the chat program hands over a message for a peer under "msgtopeer". It is rebuilt
// key by key in the order the receivers read, and goes either to the desktop viewer of a host
// this program controls (a room of type "H" that is not a host's own room) or to a controller of
// this host. The input is a pipe peer's line: anything goes.

#include "foundation/pipe_json.h"

#include <QString>
#include <optional>

struct ChatMessageForPeer {
    QString receiver;  // "receiverPeer"
    bool toViewer = false;
    QString message;  // the rebuilt object; empty when it could not be written
};

// Nothing when "msgtopeer", its "receiverPeer" or its "chatRoomInfo" is missing.
std::optional<ChatMessageForPeer> BuildChatMessageForPeer(const PipeJsonReader& json);
