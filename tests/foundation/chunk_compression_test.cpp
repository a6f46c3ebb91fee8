#include "foundation/chunk_compression.h"
#include "tests/support/file_helpers.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray RandomBytes(qsizetype size) { return SeededRandomBytes(size, 7); }

TEST(ChunkCompression, RoundTripsInTheZlibStreamFormat) {
    const QByteArray text = QByteArray("the same line again\n").repeated(3000);
    const QByteArray packed = CompressBytes(text);
    EXPECT_LT(packed.size(), text.size() / 10);
    EXPECT_EQ(uchar(packed[0]), 0x78);  // zlib header, default level
    EXPECT_EQ(DecompressBytes(packed), text);
    QByteArray qtForm = packed;
    const quint32 size = quint32(text.size());
    qtForm.prepend(char(size & 0xFF)).prepend(char((size >> 8) & 0xFF)).prepend(char((size >> 16) & 0xFF)).prepend(char(size >> 24));
    EXPECT_EQ(qUncompress(qtForm), text);  // Qt's form is a length and a zlib stream
}

TEST(ChunkCompression, UncompressibleDataPassesBothWays) {
    const QByteArray noise = RandomBytes(60000);
    const QByteArray packed = CompressBytes(noise);
    EXPECT_EQ(DecompressBytes(packed), noise);
    // Raw bytes that were never compressed come out of decompression as they went in.
    EXPECT_EQ(DecompressBytes(noise), noise);
    EXPECT_EQ(DecompressBytes(QByteArray()), QByteArray());
}

TEST(ChunkCompression, DamagedOrOversizedDataComesBackUnchanged) {
    QByteArray text;
    for (int line = 0; text.size() < 100000; ++line)
        text += "line " + QByteArray::number(line * 7919 % 10007) + "\n";
    text.truncate(100000);
    const QByteArray packed = CompressBytes(text);
    const QByteArray truncated = packed.left(packed.size() - 6);
    EXPECT_EQ(DecompressBytes(truncated), truncated);
    QByteArray flipped = packed;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    EXPECT_EQ(DecompressBytes(flipped), flipped);
    EXPECT_EQ(DecompressBytes(packed, 60000), packed);   // would inflate beyond the bound
    EXPECT_EQ(DecompressBytes(packed, 100000), text);    // exactly at the bound
}

}  // namespace
