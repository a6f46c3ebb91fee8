// Files a process keeps for itself in a folder other users can write to: a second local user plants
// a link, a file of its own, a second name of root's file and a FIFO under the names root opens.
// Root appends only to a file of its own, reads only configuration nobody else may change, and
// neither follows a link nor hangs on a FIFO.

#include "platform/owned_file.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_local_user.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool AppendLine(const QString& path, QString& whyNot) {
    const int descriptor = OpenOwnFileForAppend(path, whyNot);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, "line\n", 5) == 5;
    ::close(descriptor);
    return written;
}

class OwnedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        // The folder as the issue found it: everybody may write, no sticky bit.
        ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0777), 0);
        Victim = Folder.filePath(QStringLiteral("victim"));
        ASSERT_TRUE(WriteWholeFile(Victim, "root's own\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(Victim).constData(), 0644), 0);
    }
    QString at(const char* name) const { return Folder.filePath(QLatin1String(name)); }

    QTemporaryDir Folder;
    QString Victim;
};

TEST_F(OwnedFileTest, AppendsToANewOrOwnFileAndKeepsItPrivate) {
    QString whyNot;
    ASSERT_TRUE(AppendLine(at("new.log"), whyNot)) << whyNot.toStdString();
    EXPECT_EQ(ModeOf(at("new.log")), 0600u);
    // A file of ours that others could read is narrowed, its content kept.
    ASSERT_TRUE(WriteWholeFile(at("old.log"), "kept\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(at("old.log")).constData(), 0666), 0);
    ASSERT_TRUE(AppendLine(at("old.log"), whyNot)) << whyNot.toStdString();
    EXPECT_EQ(ModeOf(at("old.log")), 0600u);
    EXPECT_EQ(ReadWholeFile(at("old.log")), "kept\nline\n");
    EXPECT_FALSE(AppendLine(at("no-such-folder/x.log"), whyNot));
    EXPECT_FALSE(whyNot.isEmpty());
}

TEST_F(OwnedFileTest, WhatAnotherUserPlantedIsNeitherWrittenNorRead) {
    const ScopedLocalUser attacker("at");
    if (!attacker.made())
        GTEST_SKIP() << attacker.whyNot().toStdString();
    const QByteArray victim = QFile::encodeName(Victim);
    const QByteArray link = QFile::encodeName(at("link"));
    const QByteArray dangling = QFile::encodeName(at("dangling"));
    const QByteArray danglingTarget = QFile::encodeName(at("made-through-the-link"));
    const QByteArray theirs = QFile::encodeName(at("theirs"));
    const QByteArray fifo = QFile::encodeName(at("fifo"));
    ASSERT_TRUE(attacker.runAs([&] {
        if (::symlink(victim.constData(), link.constData()) != 0 || ::symlink(danglingTarget.constData(), dangling.constData()) != 0 ||
            ::mkfifo(fifo.constData(), 0666) != 0)
            return false;
        const int descriptor = ::open(theirs.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return descriptor >= 0 && ::write(descriptor, "[Service]\nDisplay=:0\nUser=root\n", 31) == 31 && ::close(descriptor) == 0;
    }));
    // A second name of root's file (what a user could make where hard links are not protected).
    ASSERT_EQ(::link(victim.constData(), QFile::encodeName(at("second-name")).constData()), 0);

    const struct {
        const char* name;
        const char* appendWhy;  // a FIFO without a reader cannot even be opened for writing
        const char* readWhy;
    } planted[] = {
        {"link", "is a symbolic link", "is a symbolic link"},
        {"dangling", "is a symbolic link", "is a symbolic link"},
        {"theirs", "owned by uid", "owned by uid"},
        {"second-name", "has 2 names", "has 2 names"},
        {"fifo", "fifo", "not a regular file"},
    };
    for (const auto& p : planted) {
        SCOPED_TRACE(p.name);
        QString whyNot;
        EXPECT_FALSE(AppendLine(at(p.name), whyNot));
        EXPECT_TRUE(whyNot.contains(QLatin1String(p.appendWhy))) << whyNot.toStdString();
        EXPECT_FALSE(ReadTrustedFile(at(p.name), 4096, whyNot));
        EXPECT_TRUE(whyNot.contains(QLatin1String(p.readWhy))) << whyNot.toStdString();
    }
    EXPECT_EQ(ReadWholeFile(Victim), "root's own\n");
    EXPECT_EQ(ModeOf(Victim), 0644u) << "not narrowed through a name that is not its own";
    EXPECT_FALSE(QFileInfo::exists(at("made-through-the-link")));
    EXPECT_EQ(ReadWholeFile(at("theirs")), "[Service]\nDisplay=:0\nUser=root\n");
}

TEST_F(OwnedFileTest, ConfigurationIsReadOnlyWhenNobodyElseMayChangeIt) {
    QString whyNot;
    ASSERT_TRUE(WriteWholeFile(at("service.ini"), "[Service]\nDisplay=:7\n"));
    const struct {
        mode_t mode;
        bool read;
    } modes[] = {{0644, true}, {0600, true}, {0664, false}, {0646, false}, {0666, false}};
    for (const auto& m : modes) {
        ASSERT_EQ(::chmod(QFile::encodeName(at("service.ini")).constData(), m.mode), 0);
        const std::optional<QByteArray> text = ReadTrustedFile(at("service.ini"), 4096, whyNot);
        EXPECT_EQ(text.has_value(), m.read) << std::oct << m.mode << " " << whyNot.toStdString();
        if (text) {
            EXPECT_EQ(*text, "[Service]\nDisplay=:7\n");
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(at("service.ini")).constData(), 0644), 0);
    EXPECT_FALSE(ReadTrustedFile(at("service.ini"), 8, whyNot)) << "larger than asked for";
    EXPECT_TRUE(whyNot.contains(QLatin1String("larger than"))) << whyNot.toStdString();
    EXPECT_FALSE(ReadTrustedFile(at("missing.ini"), 4096, whyNot));
    EXPECT_TRUE(whyNot.isEmpty()) << "a missing file is no refusal";
}

}  // namespace
