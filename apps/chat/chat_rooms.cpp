#include "apps/chat/chat_rooms.h"

#include <QDateTime>

using ChatWords::RoomKind;

ChatRooms::ChatRooms(QString ownId) : FOwnId(std::move(ownId)) {}

bool ChatRooms::open(const QString& peer, RoomKind kind) {
    if (auto found = FRooms.find(peer); found != FRooms.end()) {
        found->second.kind = kind;
        return true;
    }
    if (FRooms.size() >= kMaxRooms)
        return false;
    FRooms.emplace(peer, ChatRoom{.peer = peer,
                                  .kind = kind,
                                  .startTime = QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                  .lines = {},
                                  .unread = 0});
    return true;
}

void ChatRooms::close(const QString& peer) { FRooms.erase(peer); }

ChatRoom* ChatRooms::received(const ChatWords::ChatMessage& message, bool seen) {
    // The other side's room: a message this side sent and got back is not one to show.
    if (message.sender == FOwnId)
        return nullptr;
    if (!FRooms.count(message.sender)) {
        // The controller runs the room: when it is this side, the other is a host.
        const RoomKind kind = !message.ownerAdmin.isEmpty() && message.ownerAdmin == FOwnId ? RoomKind::Host
                                                                                           : RoomKind::Controller;
        if (!open(message.sender, kind))
            return nullptr;
    }
    ChatRoom& room = FRooms.at(message.sender);
    append(room, ChatLine{message.time, message.sender, message.text, false});
    if (!seen)
        ++room.unread;
    return &room;
}

std::optional<QString> ChatRooms::compose(const QString& peer, const QString& text, const QString& time) {
    const auto found = FRooms.find(peer);
    if (found == FRooms.end() || text.isEmpty() || text.size() > ChatWords::kMaxTextUnits)
        return std::nullopt;
    ChatRoom& room = found->second;
    append(room, ChatLine{time, FOwnId, text, true});
    const QString controller = room.kind == RoomKind::Host ? FOwnId : peer;
    ChatWords::ChatMessage message{.time = time,
                                   .text = text,
                                   .sender = FOwnId,
                                   .direction = room.kind == RoomKind::Host ? QStringLiteral("CH") : QStringLiteral("HC"),
                                   .forward = QStringLiteral("0"),
                                   .receiver = peer,
                                   .ownerAdmin = controller,
                                   .startTime = room.startTime,
                                   .peers = {FOwnId, peer}};
    return ChatWords::Send(message, room.kind);
}

void ChatRooms::markSeen(const QString& peer) {
    if (auto found = FRooms.find(peer); found != FRooms.end())
        found->second.unread = 0;
}

const ChatRoom* ChatRooms::room(const QString& peer) const {
    const auto found = FRooms.find(peer);
    return found == FRooms.end() ? nullptr : &found->second;
}

void ChatRooms::append(ChatRoom& room, ChatLine line) {
    room.lines.push_back(std::move(line));
    if (room.lines.size() > kMaxLines)
        room.lines.pop_front();
}
