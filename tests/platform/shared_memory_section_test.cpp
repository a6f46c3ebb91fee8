#include "platform/data_roots.h"
#include "platform/shared_memory_section.h"

#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(SharedMemorySection, ASectionMadeInOneHandIsSeenInAnother) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const QString name = QStringLiteral("Local\\ABCDEF0123456789ABCDEF0123456789F");
    EXPECT_EQ(SharedMemorySection::openExisting(name), nullptr);
    bool created = false;
    const auto made = SharedMemorySection::create(name, 4096, &created);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(created);
    std::memcpy(made->data(), "hello", 5);
    const auto opened = SharedMemorySection::openExisting(name);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->size(), 4096);
    EXPECT_EQ(std::memcmp(opened->data(), "hello", 5), 0);
    const auto again = SharedMemorySection::create(name, 10, &created);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(again->size(), 4096) << "an existing section keeps its size";
    EXPECT_TRUE(SharedMemorySection::systemName(name).startsWith("/zandrex-remote-"));
    EXPECT_FALSE(SharedMemorySection::systemName(name).mid(1).contains('/'));
    EXPECT_TRUE(SharedMemorySection::unlink(name));
    EXPECT_EQ(SharedMemorySection::openExisting(name), nullptr);
    DataRoots::setDataRoot(QString());
}

// A copy is bounded by what the caller asks and by what the section holds at the moment of the
// read: its maker shrinking it after it was measured gives a short copy, never a fault.
TEST(SharedMemorySection, ACopyTakesAtMostTheAskedBytesAndNoMoreThanTheSectionHolds) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const QString name = QStringLiteral("Local\\ReadExistingSectionF");
    EXPECT_FALSE(SharedMemorySection::readExisting(name, 10).has_value());
    const auto made = SharedMemorySection::create(name, 4096);
    ASSERT_NE(made, nullptr);
    std::memcpy(made->data(), "hello world", 11);
    EXPECT_EQ(SharedMemorySection::readExisting(name, 5), QByteArray("hello"));
    EXPECT_EQ(SharedMemorySection::readExisting(name, 1 << 20)->size(), 4096);
    EXPECT_EQ(SharedMemorySection::readExisting(name, 0), QByteArray());

    const int fd = ::shm_open(SharedMemorySection::systemName(name).constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 7), 0);
    ::close(fd);
    EXPECT_EQ(SharedMemorySection::readExisting(name, 4096), QByteArray("hello w"));
    EXPECT_TRUE(SharedMemorySection::unlink(name));
    DataRoots::setDataRoot(QString());
}
