#include "platform/data_roots.h"
#include "platform/shared_memory_section.h"
#include "tests/support/scoped_local_user.h"

#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

namespace {

// Makes a section by hand, as another program would, with the mode and owner given.
bool MakeRawSection(const QString& name, mode_t mode, uid_t owner, gid_t group) {
    const int fd = ::shm_open(SharedMemorySection::systemName(name).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, 4096) == 0 && ::fchmod(fd, mode) == 0 && ::fchown(fd, owner, group) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// /dev/shm is open to every local user: a section under our name that another user made, or one
// of ours that others may write to, is never opened, read or adopted; ours are made 0600.
TEST(SharedMemorySection, OnlyASectionOfTheRunningUserThatNobodyElseMayWriteIsOpened) {
    const ScopedLocalUser other("sh");
    if (!other.made())
        GTEST_SKIP() << other.whyNot().toStdString();
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    struct Case {
        const char* what;
        mode_t mode;
        bool othersOwn;
    };
    for (const Case& c : {Case{"another user's", 0600, true}, Case{"ours, writable by all", 0666, false},
                          Case{"ours, writable by the group", 0620, false}}) {
        const QString name = QStringLiteral("Local\\PlantedSection%1F").arg(int(c.mode) + (c.othersOwn ? 1 : 0));
        ASSERT_TRUE(MakeRawSection(name, c.mode, c.othersOwn ? other.userId() : ::geteuid(),
                                   c.othersOwn ? other.groupId() : ::getegid()))
            << c.what;
        int error = 0;
        EXPECT_EQ(SharedMemorySection::openExisting(name, &error), nullptr) << c.what;
        EXPECT_EQ(error, EPERM) << c.what;
        EXPECT_FALSE(SharedMemorySection::readExisting(name, 16).has_value()) << c.what;
        bool created = true;
        EXPECT_EQ(SharedMemorySection::create(name, 16, &created), nullptr) << c.what;
        EXPECT_TRUE(SharedMemorySection::unlink(name));
    }
    // The owner a reader names is the one that counts: the other user's section for that user.
    const QString theirs = QStringLiteral("Local\\TheirSectionF");
    ASSERT_TRUE(MakeRawSection(theirs, 0600, other.userId(), other.groupId()));
    EXPECT_NE(SharedMemorySection::openExisting(theirs, nullptr, other.userId()), nullptr);
    EXPECT_TRUE(SharedMemorySection::unlink(theirs));

    const QString ours = QStringLiteral("Local\\OurSectionF");
    ASSERT_NE(SharedMemorySection::create(ours, 16), nullptr);
    const int fd = ::shm_open(SharedMemorySection::systemName(ours).constData(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    ::close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_TRUE(SharedMemorySection::unlink(ours));
    DataRoots::setDataRoot(QString());
}
