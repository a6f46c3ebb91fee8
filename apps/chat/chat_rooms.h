#pragma once
// The chat's rooms, one per peer: who the other side is, the conversation, and how many of its
// messages the user has not seen. The rules live here; the window shows them. Main thread only.

#include "apps/chat/chat_words.h"

#include <QString>
#include <deque>
#include <map>
#include <optional>

struct ChatLine {
    QString time{};
    QString sender{};
    QString text{};
    bool own = false;
};

struct ChatRoom {
    QString peer{};
    ChatWords::RoomKind kind = ChatWords::RoomKind::Controller;
    QString startTime{};
    std::deque<ChatLine> lines{};
    int unread = 0;
};

class ChatRooms {
public:
    // More rooms than this are refused; a room keeps its latest lines up to the second limit.
    static constexpr std::size_t kMaxRooms = 256;
    static constexpr std::size_t kMaxLines = 10000;

    // `ownId`: this installation's identifier, the sender of its own messages.
    explicit ChatRooms(QString ownId);

    // Opens the room (again, with its conversation, when it is open already); false when full.
    bool open(const QString& peer, ChatWords::RoomKind kind);
    void close(const QString& peer);
    // A message of the other side, put into its sender's room; the room, or nothing when none can
    // take it. A message for a room not open opens it (a message is never dropped for that): its
    // kind follows from who runs the room.
    ChatRoom* received(const ChatWords::ChatMessage& message, bool seen);
    // This side's message for the room's other side: the line to send; nothing for an unknown room.
    std::optional<QString> compose(const QString& peer, const QString& text, const QString& time);
    void markSeen(const QString& peer);

    const ChatRoom* room(const QString& peer) const;
    const std::map<QString, ChatRoom>& all() const { return FRooms; }
    QString ownId() const { return FOwnId; }

private:
    static void append(ChatRoom& room, ChatLine line);

    QString FOwnId{};
    std::map<QString, ChatRoom> FRooms;
};
