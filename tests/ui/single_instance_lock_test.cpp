// The single-instance mark as the start decision reads it: free, held by another holder, or
// impossible to open (which counts like held).

#include "platform/data_roots.h"
#include "tests/support/file_helpers.h"
#include "ui/single_instance_lock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SingleInstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { DataRoots::setDataRoot(root.path()); }
    void TearDown() override { DataRoots::setDataRoot(QString()); }
    QTemporaryDir root;
};

TEST_F(SingleInstanceLockTest, AFreeLockIsTakenAndASecondHolderSeesItHeldUntilItIsReleased) {
    SingleInstanceLock first;
    EXPECT_EQ(first.path(), root.filePath(QStringLiteral("run/ZandrexRemoteMainApp.lock")));
    EXPECT_TRUE(first.state().Obtained);
    EXPECT_FALSE(first.state().Existed);
    EXPECT_FALSE(first.state().anotherInstance());
    {
        SingleInstanceLock second;
        EXPECT_TRUE(second.state().Obtained);
        EXPECT_TRUE(second.state().Existed);
        EXPECT_TRUE(second.state().anotherInstance());
    }
    first.release();
    SingleInstanceLock third;
    EXPECT_FALSE(third.state().anotherInstance());
}

TEST_F(SingleInstanceLockTest, ALockFileThatCannotBeOpenedCountsLikeAnotherInstance) {
    // The runtime folder is a plain file: no lock file can be made below it.
    ASSERT_TRUE(WriteWholeFile(root.filePath(QStringLiteral("run")), QByteArray("not a folder")));
    SingleInstanceLock lock;
    EXPECT_FALSE(lock.state().Obtained);
    EXPECT_TRUE(lock.state().anotherInstance());
}

}  // namespace
