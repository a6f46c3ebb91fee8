#include "transport/file_chunk_packet.h"

#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

TEST(FileChunkPacket, HeaderCarriesCallerIdentifierChunkAndLength) {
    const QByteArray data(60000, 'z');
    const QByteArray packet = BuildFileChunkPacket(TransferCaller::Receiver, kId, 7, data);
    ASSERT_EQ(packet.size(), 48 + 60000);
    EXPECT_EQ(packet.left(48), "C" + kId.toLatin1() + "000000007" + "060000");
    FileChunkPacket read;
    QString error;
    ASSERT_TRUE(ParseFileChunkPacket(packet, read, error));
    EXPECT_EQ(read.CallerType, TransferCaller::Receiver);
    EXPECT_EQ(read.FileId, kId);
    EXPECT_EQ(read.Chunk, 7);
    EXPECT_EQ(read.Data, data);
}

TEST(FileChunkPacket, ReaderDropsWhatDoesNotAddUp) {
    QByteArray shortData = BuildFileChunkPacket(TransferCaller::Sender, kId, 1, QByteArray(60000, 'x'));
    shortData.chop(1);
    QByteArray letters = BuildFileChunkPacket(TransferCaller::Sender, kId, 1, "abc");
    letters[40] = 'x';
    const QByteArray cases[] = {shortData, letters, QByteArray(47, '0'), QByteArray()};
    for (const QByteArray& packet : cases) {
        FileChunkPacket read;
        QString error;
        EXPECT_FALSE(ParseFileChunkPacket(packet, read, error)) << packet.left(60).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FileChunkPacket, WriterRefusesFieldsThatDoNotFit) {
    EXPECT_TRUE(BuildFileChunkPacket(TransferCaller::Receiver, kId.left(31), 1, "a").isEmpty());
    EXPECT_TRUE(BuildFileChunkPacket(TransferCaller::Receiver, kId, 0, "a").isEmpty());
    EXPECT_TRUE(BuildFileChunkPacket(TransferCaller::Receiver, kId, 1, QByteArray(1000000, 'a')).isEmpty());
    EXPECT_EQ(BuildFileChunkPacket(TransferCaller::Receiver, kId, 1, QByteArray()).size(), 48);
}

}  // namespace
