// The log folder's clean-up: entries older than 7 whole days go, younger ones, folders and the
// targets of links stay.

#include "ui/old_logs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0));

void Age(const QString& path, qint64 seconds, bool link = false) {
    const QByteArray name = QFile::encodeName(path);
    const timespec when{kNow.toSecsSinceEpoch() - seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, name.constData(), times, link ? AT_SYMLINK_NOFOLLOW : 0), 0) << path.toStdString();
}

QString Write(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("log line\n");
    return file.fileName();
}

TEST(ClearOldLog, EntriesOlderThanSevenWholeDaysGo) {
    QTemporaryDir logs, elsewhere;
    const QDir folder(logs.path());
    constexpr qint64 day = 86400;
    struct Case {
        const char* name;
        qint64 age;
        bool stays;
    } cases[] = {
        {"today.log", 60, true},
        {"seven_days.log", 7 * day, true},
        {"almost_eight_days.log", 8 * day - 60, true},
        {"eight_days.log", 8 * day, false},
        {"a_month.log", 30 * day, false},
        {".hidden_old.log", 9 * day, false},
    };
    for (const Case& c : cases)
        Age(Write(folder, QLatin1String(c.name)), c.age);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("old_folder")));
    Age(folder.filePath(QStringLiteral("old_folder")), 20 * day);
    // An old link to a young file elsewhere: the link goes, the file it names stays.
    const QString target = Write(QDir(elsewhere.path()), QStringLiteral("kept.txt"));
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("old_link"))));
    Age(folder.filePath(QStringLiteral("old_link")), 10 * day, true);

    ClearOldLog(logs.path(), kNow);

    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(folder.filePath(QLatin1String(c.name))), c.stays) << c.name;
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("old_folder"))).exists());
    EXPECT_FALSE(QFileInfo(folder.filePath(QStringLiteral("old_link"))).isSymLink());
    EXPECT_TRUE(QFile::exists(target));
}

TEST(ClearOldLog, AMissingOrUnnamedFolderIsLeftAlone) {
    ClearOldLog(QString(), kNow);
    ClearOldLog(QStringLiteral("/nonexistent/zandrex/logs"), kNow);
    SUCCEED();
}

}  // namespace
