#include "foundation/async_log_writer.h"

#include "tests/support/file_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A link left in a log folder from the days it was open to everyone, under the name of a later
// day's log: the line is not written through it, and the file it leads to keeps its content.
TEST(AppendLogLine, ALinkOrAFifoInPlaceOfTheLogIsNotWrittenThrough) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("shadow"));
    ASSERT_TRUE(WriteWholeFile(target, "root:secret\n"));
    const QString linked = folder.filePath(QStringLiteral("Zandrex_remote_20990101.log"));
    ASSERT_TRUE(QFile::link(target, linked));
    EXPECT_FALSE(AppendLogLine(linked, QStringLiteral("a line")));
    EXPECT_EQ(ReadWholeFile(target), QByteArray("root:secret\n"));

    const QString fifo = folder.filePath(QStringLiteral("LastErrorInfo.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(AppendLogLine(fifo, QStringLiteral("a line")));

    const QString plain = folder.filePath(QStringLiteral("Zandrex_remote_20990102.log"));
    EXPECT_TRUE(AppendLogLine(plain, QStringLiteral("a line")));
    EXPECT_EQ(ReadWholeFile(plain), QByteArray("\xEF\xBB\xBF" "a line\r\n"));
}

}  // namespace
