#include "foundation/file_system_functions.h"

#include "tests/support/file_helpers.h"
#include "tests/support/file_lock_holder_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileSystemFunctions, DeleteFileForced) {
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain"));
    const QString readOnly = folder.filePath(QStringLiteral("read-only"));
    for (const QString& path : {plain, readOnly})
        ASSERT_TRUE(WriteWholeFile(path, "data"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));

    EXPECT_TRUE(FS_DeleteFileForced(plain));
    EXPECT_TRUE(FS_DeleteFileForced(readOnly));
    EXPECT_FALSE(QFile::exists(plain) || QFile::exists(readOnly));
    EXPECT_FALSE(FS_DeleteFileForced(folder.filePath(QStringLiteral("absent"))));
}

TEST(FileSystemFunctions, AFileHeldByAnotherProcessStays) {
    QTemporaryDir folder;
    const QString held = folder.filePath(QStringLiteral("held"));
    ASSERT_TRUE(WriteWholeFile(held, "data"));
    ASSERT_TRUE(QFile::setPermissions(held, QFileDevice::ReadOwner));
    {
        const FileLockHolderProcess holder(held, QStringLiteral("r"), QStringLiteral("rw"));
        ASSERT_TRUE(holder.holds()) << holder.answer().toStdString();
        EXPECT_FALSE(FS_DeleteFileForced(held));
        EXPECT_TRUE(QFile::exists(held));
    }
    EXPECT_TRUE(FS_DeleteFileForced(held));
}

}  // namespace
