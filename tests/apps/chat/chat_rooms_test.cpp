#include "apps/chat/chat_rooms.h"
#include "foundation/pipe_json.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using ChatWords::RoomKind;

namespace {

const QString kOwn = QStringLiteral("123456789");
const QString kPeer = QStringLiteral("987654321");

ChatWords::ChatMessage From(const QString& sender, const QString& text, const QString& ownerAdmin = {}) {
    return ChatWords::ChatMessage{.text = text, .sender = sender, .receiver = kOwn, .ownerAdmin = ownerAdmin};
}

TEST(ChatRoomsTest, MessagesGoToTheirSendersRoomAndCountUntilSeen) {
    ChatRooms rooms(kOwn);
    ASSERT_TRUE(rooms.open(kPeer, RoomKind::Controller));
    ASSERT_NE(rooms.received(From(kPeer, QStringLiteral("one")), false), nullptr);
    ASSERT_NE(rooms.received(From(kPeer, QStringLiteral("two")), false), nullptr);
    EXPECT_EQ(rooms.room(kPeer)->unread, 2);
    rooms.markSeen(kPeer);
    EXPECT_EQ(rooms.room(kPeer)->unread, 0);
    rooms.received(From(kPeer, QStringLiteral("three")), true);
    EXPECT_EQ(rooms.room(kPeer)->unread, 0);
    ASSERT_EQ(rooms.room(kPeer)->lines.size(), 3u);
    EXPECT_EQ(rooms.room(kPeer)->lines.back().text, QStringLiteral("three"));
    EXPECT_EQ(rooms.received(From(kOwn, QStringLiteral("echo")), false), nullptr) << "our own message is not shown as theirs";
}

TEST(ChatRoomsTest, AMessageForARoomNotOpenOpensItWithTheKindItsOwnerTells) {
    ChatRooms rooms(kOwn);
    rooms.received(From(kPeer, QStringLiteral("from a controller"), kPeer), false);
    EXPECT_EQ(rooms.room(kPeer)->kind, RoomKind::Controller);
    const QString host = QStringLiteral("555666777");
    rooms.received(From(host, QStringLiteral("from a host we control"), kOwn), false);
    EXPECT_EQ(rooms.room(host)->kind, RoomKind::Host);
}

TEST(ChatRoomsTest, OurMessageIsRoutedByTheRoomsKind) {
    ChatRooms rooms(kOwn);
    EXPECT_FALSE(rooms.compose(kPeer, QStringLiteral("nobody"), QStringLiteral("t")).has_value());
    rooms.open(kPeer, RoomKind::Host);
    const std::optional<QString> line = rooms.compose(kPeer, QStringLiteral("hi"), QStringLiteral("t"));
    ASSERT_TRUE(line.has_value());
    const PipeJsonReader message(*line);
    EXPECT_EQ(message.textOr("$.msgtopeer.chatRoomInfo.type"), QStringLiteral("H"));
    EXPECT_EQ(message.textOr("$.msgtopeer.receiverPeer"), kPeer);
    EXPECT_EQ(message.textOr("$.msgtopeer.SenderPeer"), kOwn);
    EXPECT_EQ(message.textOr("$.msgtopeer.chatRoomInfo.ownerAdmin"), kOwn);
    EXPECT_TRUE(rooms.room(kPeer)->lines.back().own);
    EXPECT_FALSE(rooms.compose(kPeer, QString(), QStringLiteral("t")).has_value());
}

TEST(ChatRoomsTest, RoomsAndConversationsAreBounded) {
    ChatRooms rooms(kOwn);
    for (std::size_t i = 0; i < ChatRooms::kMaxRooms; ++i)
        ASSERT_TRUE(rooms.open(QString::number(100000000 + i), RoomKind::Controller));
    EXPECT_FALSE(rooms.open(QStringLiteral("999999999"), RoomKind::Controller));
    EXPECT_EQ(rooms.received(From(QStringLiteral("999999999"), QStringLiteral("x")), false), nullptr);
    rooms.close(QStringLiteral("100000000"));
    EXPECT_TRUE(rooms.open(QStringLiteral("999999999"), RoomKind::Controller));

    for (std::size_t i = 0; i < ChatRooms::kMaxLines + 5; ++i)
        rooms.received(From(QStringLiteral("999999999"), QString::number(i)), false);
    const ChatRoom* room = rooms.room(QStringLiteral("999999999"));
    ASSERT_EQ(room->lines.size(), ChatRooms::kMaxLines);
    EXPECT_EQ(room->lines.front().text, QStringLiteral("5"));
}

}  // namespace
