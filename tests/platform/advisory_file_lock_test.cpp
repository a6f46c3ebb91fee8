#include "platform/advisory_file_lock.h"
#include "platform/opened_folder.h"
#include "tests/support/file_helpers.h"
#include "tests/support/file_lock_holder_process.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <cstdio>
#include <sys/stat.h>

namespace {

struct SharingCase {
    const char* name;
    FileAccess heldAccess;
    uint8_t heldShare;
    FileAccess newAccess;
    uint8_t newShare;
    bool opens;
};

// The Windows rule: both opens must allow what the other does.
const SharingCase kSharingCases[] = {
    {"readers sharing read", FileAccess::Read, ShareRead, FileAccess::Read, ShareRead, true},
    {"reader denying write blocks writer", FileAccess::Read, ShareRead, FileAccess::ReadWrite, ShareRead, false},
    {"writer blocks reader denying write", FileAccess::ReadWrite, ShareRead | ShareWrite, FileAccess::Read, ShareRead, false},
    {"writer sharing all lets a sharing reader in", FileAccess::ReadWrite, ShareRead | ShareWrite, FileAccess::Read,
     ShareRead | ShareWrite, true},
    {"exclusive holder blocks reader", FileAccess::ReadWrite, ShareNone, FileAccess::Read, ShareRead | ShareWrite, false},
    {"reader sharing nothing blocks reader", FileAccess::Read, ShareNone, FileAccess::Read, ShareRead, false},
    {"exclusive newcomer blocked by reader", FileAccess::Read, ShareRead | ShareWrite, FileAccess::ReadWrite, ShareNone,
     false},
    {"write-only holders sharing write", FileAccess::Write, ShareWrite, FileAccess::Write, ShareWrite, true},
    {"write-only holder blocks reader it does not share with", FileAccess::Write, ShareWrite, FileAccess::Read,
     ShareRead | ShareWrite, false},
};

QString letters(FileAccess access) {
    switch (access) {
    case FileAccess::Read:
        return QStringLiteral("r");
    case FileAccess::Write:
        return QStringLiteral("w");
    case FileAccess::ReadWrite:
        break;
    }
    return QStringLiteral("rw");
}

QString letters(uint8_t share) {
    QString text;
    if (share & ShareRead)
        text += QLatin1Char('r');
    if (share & ShareWrite)
        text += QLatin1Char('w');
    if (share & ShareDelete)
        text += QLatin1Char('d');
    return text.isEmpty() ? QStringLiteral("-") : text;
}

class AdvisoryFileLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(AdvisoryFileLockTest, OpensFollowTheSharingRuleWithinOneProcess) {
    WriteWholeFile(path("f"), "data");
    for (const SharingCase& c : kSharingCases) {
        SCOPED_TRACE(c.name);
        SharedFileOpen held = AdvisoryFileLock::open(path("f"), c.heldAccess, c.heldShare, FileCreation::OpenExisting);
        ASSERT_TRUE(held);
        const SharedFileOpen second = AdvisoryFileLock::open(path("f"), c.newAccess, c.newShare, FileCreation::OpenExisting);
        EXPECT_EQ(bool(second), c.opens);
        EXPECT_EQ(second.error, c.opens ? FileOpenError::None : FileOpenError::SharingViolation);
    }
}

TEST_F(AdvisoryFileLockTest, OpensFollowTheSharingRuleAcrossProcesses) {
    WriteWholeFile(path("f"), "data");
    for (const SharingCase& c : kSharingCases) {
        SCOPED_TRACE(c.name);
        FileLockHolderProcess holder(path("f"), letters(c.heldAccess), letters(c.heldShare));
        ASSERT_TRUE(holder.holds()) << holder.answer().toStdString();
        const SharedFileOpen second = AdvisoryFileLock::open(path("f"), c.newAccess, c.newShare, FileCreation::OpenExisting);
        EXPECT_EQ(bool(second), c.opens);
    }
}

TEST_F(AdvisoryFileLockTest, ClosingReleasesTheModes) {
    WriteWholeFile(path("f"), "data");
    SharedFileOpen held = AdvisoryFileLock::open(path("f"), FileAccess::ReadWrite, ShareNone, FileCreation::OpenExisting);
    ASSERT_TRUE(held);
    EXPECT_FALSE(AdvisoryFileLock::open(path("f"), FileAccess::Read, ShareRead | ShareWrite, FileCreation::OpenExisting));
    held.file.reset();
    EXPECT_TRUE(AdvisoryFileLock::open(path("f"), FileAccess::Read, ShareRead | ShareWrite, FileCreation::OpenExisting));
}

TEST_F(AdvisoryFileLockTest, CreationModes) {
    EXPECT_EQ(AdvisoryFileLock::open(path("missing"), FileAccess::Read, ShareRead, FileCreation::OpenExisting).error,
              FileOpenError::NotFound);
    {
        const SharedFileOpen created = AdvisoryFileLock::open(path("new"), FileAccess::ReadWrite, ShareNone, FileCreation::CreateNew);
        ASSERT_TRUE(created);
        created.file->write("abc");
    }
    EXPECT_EQ(AdvisoryFileLock::open(path("new"), FileAccess::ReadWrite, ShareNone, FileCreation::CreateNew).error,
              FileOpenError::AlreadyExists);
    {
        const SharedFileOpen kept = AdvisoryFileLock::open(path("new"), FileAccess::ReadWrite, ShareNone, FileCreation::OpenAlways);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept.file->size(), 3);
        EXPECT_EQ(kept.file->pos(), 0);
        EXPECT_EQ(kept.file->fileName(), path("new"));
    }
    {
        const SharedFileOpen emptied = AdvisoryFileLock::open(path("new"), FileAccess::Write, ShareNone, FileCreation::CreateAlways);
        ASSERT_TRUE(emptied);
        EXPECT_EQ(emptied.file->size(), 0);
    }
    EXPECT_EQ(AdvisoryFileLock::open(dir.path(), FileAccess::Read, ShareRead, FileCreation::OpenExisting).error,
              FileOpenError::IsFolder);
}

TEST_F(AdvisoryFileLockTest, ARefusedCreateAlwaysLeavesTheContent) {
    WriteWholeFile(path("f"), "precious");
    FileLockHolderProcess holder(path("f"), QStringLiteral("r"), QStringLiteral("r"));
    ASSERT_TRUE(holder.holds());
    EXPECT_EQ(AdvisoryFileLock::open(path("f"), FileAccess::Write, ShareNone, FileCreation::CreateAlways).error,
              FileOpenError::SharingViolation);
    EXPECT_EQ(ReadWholeFile(path("f")), "precious");
}

TEST_F(AdvisoryFileLockTest, DeleteAndMoveWaitForShareDelete) {
    WriteWholeFile(path("f"), "data");
    WriteWholeFile(path("g"), "other");
    {
        FileLockHolderProcess holder(path("f"), QStringLiteral("r"), QStringLiteral("rw"));
        ASSERT_TRUE(holder.holds());
        EXPECT_EQ(AdvisoryFileLock::remove(path("f")), FileOpenError::SharingViolation);
        EXPECT_EQ(AdvisoryFileLock::move(path("f"), path("moved"), false), FileOpenError::SharingViolation);
        EXPECT_EQ(AdvisoryFileLock::move(path("g"), path("f"), true), FileOpenError::SharingViolation);
        EXPECT_TRUE(QFileInfo::exists(path("f")));
        EXPECT_TRUE(QFileInfo::exists(path("g")));
    }
    {
        FileLockHolderProcess holder(path("f"), QStringLiteral("r"), QStringLiteral("rwd"));
        ASSERT_TRUE(holder.holds());
        EXPECT_EQ(AdvisoryFileLock::move(path("g"), path("f"), true), FileOpenError::None);
    }
    EXPECT_EQ(ReadWholeFile(path("f")), "other");
    WriteWholeFile(path("g"), "again");
    EXPECT_EQ(AdvisoryFileLock::move(path("g"), path("f"), false), FileOpenError::AlreadyExists);
    EXPECT_EQ(AdvisoryFileLock::remove(path("f")), FileOpenError::None);
    EXPECT_EQ(AdvisoryFileLock::remove(path("f")), FileOpenError::NotFound);
}

TEST_F(AdvisoryFileLockTest, RemovingALinkLeavesItsTarget) {
    WriteWholeFile(path("target"), "data");
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    EXPECT_EQ(AdvisoryFileLock::remove(path("link")), FileOpenError::None);
    EXPECT_TRUE(QFileInfo::exists(path("target")));
}

// What a wait for a file held by another process sees at once: a file nobody holds, or holds in a
// way the asked open shares, is free; so is a missing name or one that is no regular file (a fifo
// planted there must not block the probe). The limit is an hour: a wait that did not answer at
// once would time the test out.
TEST_F(AdvisoryFileLockTest, AWaitForAFileThatIsNotHeldAnswersAtOnce) {
    struct Case {
        const char* name;
        const char* heldShare;  // nullptr: nobody holds it
        FileAccess access;
        uint8_t share;
    };
    const Case cases[] = {
        {"nobody holds it", nullptr, FileAccess::ReadWrite, ShareNone},
        {"the holder shares what the open asks", "rwd", FileAccess::Read, ShareRead | ShareWrite | ShareDelete},
    };
    WriteWholeFile(path("f"), "data");
    const OpenedFolder folder = OpenedFolder::open(dir.path(), false);
    ASSERT_TRUE(folder.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FileLockHolderProcess> holder;
        if (c.heldShare) {
            holder = std::make_unique<FileLockHolderProcess>(path("f"), QStringLiteral("r"), QLatin1String(c.heldShare));
            ASSERT_TRUE(holder->holds());
        }
        EXPECT_TRUE(AdvisoryFileLock::waitUntilFreeIn(folder, QStringLiteral("f"), c.access, c.share, std::chrono::hours(1)));
    }
    EXPECT_TRUE(AdvisoryFileLock::waitUntilFreeIn(folder, QStringLiteral("missing"), FileAccess::ReadWrite, ShareNone, std::chrono::hours(1)));
    ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(AdvisoryFileLock::waitUntilFreeIn(folder, QStringLiteral("fifo"), FileAccess::ReadWrite, ShareNone, std::chrono::hours(1)));
}

// A held file is waited for until what held it goes: its holder ends, or another file takes the
// name. A holder that stays makes the wait end, unanswered, at its limit.
TEST_F(AdvisoryFileLockTest, AWaitForAHeldFileEndsWhenTheHoldEnds) {
    enum class Release { HolderEnds, NameReplaced, Nothing };
    struct Case {
        const char* name;
        Release release;
        std::chrono::milliseconds limit;
        bool free;
    };
    const Case cases[] = {
        {"the holder ends", Release::HolderEnds, std::chrono::hours(1), true},
        {"a free file takes the name", Release::NameReplaced, std::chrono::hours(1), true},
        {"the holder stays", Release::Nothing, std::chrono::milliseconds(300), false},
    };
    const OpenedFolder folder = OpenedFolder::open(dir.path(), false);
    ASSERT_TRUE(folder.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(path("f"), "data");
        auto holder = std::make_unique<FileLockHolderProcess>(path("f"), QStringLiteral("r"), QStringLiteral("r"));
        ASSERT_TRUE(holder->holds());
        std::future<bool> free = std::async(std::launch::async, [&] {
            return AdvisoryFileLock::waitUntilFreeIn(folder, QStringLiteral("f"), FileAccess::ReadWrite, ShareNone, c.limit);
        });
        if (c.release != Release::Nothing)
            ASSERT_EQ(free.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        if (c.release == Release::HolderEnds)
            holder.reset();
        if (c.release == Release::NameReplaced) {
            WriteWholeFile(path("g"), "new");
            // Past the layer, as a program that knows nothing of it would: the holder keeps the old file.
            ASSERT_EQ(::rename(path("g").toLocal8Bit().constData(), path("f").toLocal8Bit().constData()), 0);
        }
        ASSERT_EQ(free.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(free.get(), c.free);
    }
}

}  // namespace
