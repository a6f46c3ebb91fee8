#include "foundation/lazy_component_log.h"

#include "tests/support/file_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct LazyComponentLogTest : ::testing::Test {
    QStringList Files(const QTemporaryDir& Folder) const {
        return QDir(Folder.path()).entryList({QStringLiteral("ZRTC_Test_*.log")}, QDir::Files);
    }
    QTemporaryDir First;
    QTemporaryDir Second;
    std::optional<LazyComponentLog> Log{std::in_place, QStringLiteral("ZRTC_Test")};
};

TEST_F(LazyComponentLogTest, TheFileIsMadeAtTheFirstSwitchOnInTheFolderSetThenAndOnlyOnce) {
    Log->SetFolder(First.path() + QLatin1Char('/'));
    Log->Write(QStringLiteral("before any switch"), true);
    EXPECT_TRUE(Files(First).isEmpty());
    EXPECT_TRUE(Log->SetActive(true));
    Log->SetFolder(Second.path() + QLatin1Char('/'));
    Log->SetActive(false);
    EXPECT_FALSE(Log->SetActive(true)) << "made once for the component's life";
    Log->Write(QStringLiteral("written"), true);
    Log.reset();  // its writer drains
    ASSERT_EQ(Files(First).size(), 1);
    EXPECT_TRUE(Files(Second).isEmpty());
    EXPECT_TRUE(ReadWholeFile(First.filePath(Files(First).first())).contains("written"));
}

TEST_F(LazyComponentLogTest, ErrorsAreWrittenWhileActiveOtherLinesOnlyWithDebugOrInsisted) {
    Log->SetFolder(First.path() + QLatin1Char('/'));
    Log->SetActive(true);
    const struct {
        const char* line;
        bool active, debug, error, insist, written;
    } rows[] = {
        {"error-active", true, false, true, false, true},
        {"plain-active", true, false, false, false, false},
        {"plain-insisted", true, false, false, true, true},
        {"plain-debug", true, true, false, false, true},
        {"error-off", false, true, true, true, false},
    };
    for (const auto& row : rows) {
        Log->SetActive(row.active);
        Log->SetDebugOn(row.debug);
        EXPECT_EQ(Log->Wanted(row.error, row.insist), row.written) << row.line;
        Log->Write(QString::fromLatin1(row.line), row.error, row.insist);
    }
    Log.reset();
    ASSERT_EQ(Files(First).size(), 1);
    const QByteArray text = ReadWholeFile(First.filePath(Files(First).first()));
    for (const auto& row : rows)
        EXPECT_EQ(text.contains(row.line), row.written) << row.line << "\n" << text.toStdString();
    // Numbered on across the switching: three lines went out.
    EXPECT_TRUE(text.contains("[3] ")) << text.toStdString();
}

}  // namespace
