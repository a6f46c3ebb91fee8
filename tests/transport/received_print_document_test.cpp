#include "transport/received_print_document.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

QString Md5Upper(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

TEST(ReceivedPrintDocumentTest, TheChunkRule) {
    struct Case {
        int64_t size;
        int64_t count;
        int64_t lastLength;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{-1, 0, 0}, Case{1, 1, 1}, Case{102400, 1, 102400}, Case{102401, 2, 1},
                          Case{250000, 3, 45200}, Case{int64_t(1) << 30, 10486, 77824}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(PrintChunkCount(c.size), c.count);
        EXPECT_EQ(PrintChunkLength(c.size, c.count), c.lastLength);
        EXPECT_EQ(PrintChunkLength(c.size, c.count + 1), 0);
        EXPECT_EQ(PrintChunkLength(c.size, 0), 0);
    }
}

TEST(ReceivedPrintDocumentTest, WhatIsAnnouncedMustBeHeldAndCounted) {
    const int64_t gib = int64_t(1) << 30;
    struct Case {
        int64_t size;
        int32_t count;
        bool taken;
    };
    for (const Case& c : {Case{gib, 10486, true}, Case{gib + 1, 10486, false}, Case{INT64_MAX, INT32_MAX, false},
                          Case{250000, 3, true}, Case{250000, 2, false}, Case{250000, 999, false},
                          Case{0, 0, true}, Case{0, 1, false}, Case{-1, 0, false}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ReceivedPrintDocument::refusal(c.size, c.count).isEmpty(), c.taken);
    }
}

TEST(ReceivedPrintDocumentTest, ARefusedDocumentTakesNothingEvenAChunkThatWouldFit) {
    ReceivedPrintDocument document(250000, 2);
    const QByteArray data(102400, 'q');
    EXPECT_FALSE(document.write(1, Md5Upper(data), data.size(), data));
    EXPECT_TRUE(document.bytes().isEmpty());
}

TEST(ReceivedPrintDocumentTest, TheDocumentGrowsOnlyToTheEndOfWhatWasTaken) {
    ReceivedPrintDocument document(250000, 3);
    const QByteArray last(45200, 'l');
    const QByteArray middle(102400, 'm');
    ASSERT_TRUE(document.write(2, Md5Upper(middle), middle.size(), middle));
    EXPECT_EQ(document.bytes().size(), 204800);
    EXPECT_EQ(document.bytes().left(102400), QByteArray(102400, '\0'));
    ASSERT_TRUE(document.write(3, Md5Upper(last), last.size(), last));
    EXPECT_EQ(document.bytes().size(), 250000);
    // A bad copy of a chunk already taken overwrites nothing.
    const QByteArray bad(102400, 'b');
    EXPECT_FALSE(document.write(2, Md5Upper(middle), bad.size(), bad));
    EXPECT_EQ(document.bytes().mid(102400, 102400), middle);
}

}  // namespace
