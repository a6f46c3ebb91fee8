#include "apps/chat/chat_words.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using namespace ChatWords;

namespace {

TEST(ChatWordsTest, RoomWordsNameTheirPeerAndKind) {
    const auto read = [](const char* line) { return Read(QString::fromUtf8(line)); };
    const OpenRoom host = std::get<OpenRoom>(*read(R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"H"})"));
    EXPECT_EQ(host.peer, QStringLiteral("987654321"));
    EXPECT_EQ(host.kind, RoomKind::Host);
    EXPECT_EQ(std::get<OpenRoom>(*read(R"({"command":"OPENCHATROOM","peer":"1","Ctype":"C"})")).kind, RoomKind::Controller);
    EXPECT_EQ(std::get<CloseRoom>(*read(R"({"command":"CLOSECHATROOM","peer":"987654321"})")).peer, QStringLiteral("987654321"));
    EXPECT_EQ(std::get<ViewRoom>(*read(R"({"command":"VIEWCHATROOM","idclient":"987654321"})")).peer, QStringLiteral("987654321"));
    EXPECT_EQ(std::get<ChangeLanguage>(*read(R"({"command":"CHANGELANG","language":"Deutsch"})")).language, QStringLiteral("Deutsch"));
}

TEST(ChatWordsTest, AReceivedMessageIsReadWithItsRoom) {
    const std::optional<Message> message = Read(QStringLiteral(
        R"({"command":"RECEIVECHATMSG","msgtopeer":{"time":"10:00","text":"hello \u00e4 / \"quoted\"","SenderPeer":"987654321",)"
        R"("direction":"CH","forwardMsg":"0","receiverPeer":"123456789","chatRoomInfo":{"ownerAdmin":"987654321",)"
        R"("startTime":"s","peers":["987654321","123456789"]}}})"));
    ASSERT_TRUE(message && std::holds_alternative<Received>(*message));
    const ChatMessage& chat = std::get<Received>(*message).message;
    EXPECT_EQ(chat.text, QStringLiteral("hello \u00e4 / \"quoted\""));
    EXPECT_EQ(chat.sender, QStringLiteral("987654321"));
    EXPECT_EQ(chat.receiver, QStringLiteral("123456789"));
    EXPECT_EQ(chat.time, QStringLiteral("10:00"));
    EXPECT_EQ(chat.ownerAdmin, QStringLiteral("987654321"));
    EXPECT_EQ(chat.peers, (QStringList{QStringLiteral("987654321"), QStringLiteral("123456789")}));
}

TEST(ChatWordsTest, LinesThatAreNotOursOrBreakALimitAreRefused) {
    QString manyPeers;
    for (int i = 0; i <= kMaxRoomPeers; ++i)
        manyPeers += (i ? QStringLiteral(",\"p\"") : QStringLiteral("\"p\""));
    const QStringList refused{
        QStringLiteral("{"),
        QStringLiteral(R"({"command":"OPENCHATROOM","peer":"1","Ctype":"X"})"),
        QStringLiteral(R"({"command":"OPENCHATROOM","peer":"","Ctype":"C"})"),
        QStringLiteral(R"({"command":"CLOSECHATROOM"})"),
        QStringLiteral(R"({"command":"VIEWCHATROOM","peer":"1"})"),
        QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":"text"})"),
        QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"text":"no sender"}})"),
        QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"SenderPeer":"1"}})"),
        QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"SenderPeer":"1","text":"%1"}})")
            .arg(QString(kMaxTextUnits + 1, QLatin1Char('x'))),
        QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"SenderPeer":"1","text":"a","chatRoomInfo":{"peers":[%1]}}})")
            .arg(manyPeers),
        QStringLiteral(R"({"command":"SENDCHATMSG","msgtopeer":{"SenderPeer":"1","text":"a"}})"),
    };
    for (const QString& line : refused)
        EXPECT_FALSE(Read(line).has_value()) << line.left(160).toStdString();
}

TEST(ChatWordsTest, AMessageForAPeerIsWrittenByteForByte) {
    const ChatMessage message{.time = QStringLiteral("2026-12-14 10:00:00"),
                              .text = QStringLiteral("a/b \"c\""),
                              .sender = QStringLiteral("123456789"),
                              .direction = QStringLiteral("HC"),
                              .forward = QStringLiteral("0"),
                              .receiver = QStringLiteral("987654321"),
                              .ownerAdmin = QStringLiteral("987654321"),
                              .startTime = QStringLiteral("s"),
                              .peers = {QStringLiteral("123456789"), QStringLiteral("987654321")}};
    EXPECT_EQ(Send(message, RoomKind::Controller),
              QStringLiteral(R"({"command":"SENDCHATMSG","msgtopeer":{"time":"2026-12-14 10:00:00","text":"a/b \"c\"",)"
                             R"("SenderPeer":"123456789","direction":"HC","receiverPeer":"987654321","forwardMsg":"0",)"
                             R"("chatRoomInfo":{"type":"C","ownerAdmin":"987654321","startTime":"s","peers":["123456789","987654321"]}}})"));
    EXPECT_EQ(WhoIAm(), QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLICHAT"})"));
}

}  // namespace
