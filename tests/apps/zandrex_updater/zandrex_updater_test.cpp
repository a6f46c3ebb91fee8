#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Files = std::map<QString, QByteArray>;

// A program that tells which version of it started, by the file it writes beside itself.
QByteArray Program(const char* version) {
    return QByteArray("#!/bin/sh\necho ") + version + " > \"$(dirname \"$0\")/started\"\n";
}

Files FilesIn(const QString& folder) {
    Files files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files[file.fileName()] = ReadWholeFile(file.absoluteFilePath());
    return files;
}

class ZandrexUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()) && QDir().mkpath(PackageFolder()));
        Write(ProgramFolder(), "prog", Program("old"), true);
        Write(ProgramFolder(), "lib.dat", "old library");
        Write(ProgramFolder(), "settings.ini", "kept as it is");
        ASSERT_TRUE(QFile::copy(ZR_UPDATER, PackageFolder() + "/VORodaZerudod"));
        Write(PackageFolder(), "prog", Program("new"), true);
        Write(PackageFolder(), "lib.dat", "new library");
        Write(PackageFolder(), "zz-added.dat", "a file the new version adds");
    }
    void Write(const QString& folder, const QString& name, const QByteArray& bytes, bool executable = false) {
        ASSERT_TRUE(WriteWholeFile(folder + "/" + name, bytes));
        if (executable)
            QFile::setPermissions(folder + "/" + name, QFile::permissions(folder + "/" + name) | QFileDevice::ExeOwner);
    }
    QString ProgramFolder() const { return FTemp.filePath("program"); }
    QString PackageFolder() const { return FTemp.filePath("ZandrexRemoteTemp/20261215ZA"); }

    // Runs the updater with the main window's arguments; its exit code.
    int RunUpdater() {
        QProcess updater;
        updater.start(PackageFolder() + "/VORodaZerudod",
                      {ProgramFolder() + "/", "prog", "3", "1", "show", "0", "ZandrexService", "ZandrexRemoteService", "0",
                       "English"});
        if (!updater.waitForFinished(60000))
            return -1;
        return updater.exitCode();
    }
    // The restarted program writes its mark a moment after the updater ended. The shell makes the
    // file before it writes the line, so the mark counts once its line is whole.
    QByteArray StartedMark() {
        QByteArray mark;
        for (int i = 0; i < 1200 && !(mark = ReadWholeFile(ProgramFolder() + "/started")).endsWith('\n'); ++i)
            QThread::msleep(25);
        return mark.trimmed();
    }

    QTemporaryDir FTemp;
};

}  // namespace

TEST_F(ZandrexUpdater, ReplacesTheProgramsFilesWithThePackagesAndStartsTheNewProgram) {
    EXPECT_EQ(RunUpdater(), 0) << ReadWholeFile(PackageFolder() + "/updater.log").toStdString();
    EXPECT_EQ(StartedMark(), "new");
    Files files = FilesIn(ProgramFolder());
    files.erase("started");
    EXPECT_EQ(files, (Files{{"prog", Program("new")},
                            {"lib.dat", "new library"},
                            {"settings.ini", "kept as it is"},
                            {"zz-added.dat", "a file the new version adds"}}));
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "/prog").isExecutable());
}

TEST_F(ZandrexUpdater, AStepFailingHalfwayPutsEveryOldFileBackAndStartsTheOldProgram) {
    // A folder where the package has a file: the last replacement fails after the others were made.
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + "/zz-added.dat"));
    const Files before = FilesIn(ProgramFolder());
    EXPECT_EQ(RunUpdater(), 1);
    EXPECT_EQ(StartedMark(), "old");
    Files after = FilesIn(ProgramFolder());
    after.erase("started");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(QFileInfo(ProgramFolder() + "/zz-added.dat").isDir());
    EXPECT_TRUE(ReadWholeFile(PackageFolder() + "/updater.log").contains("update failed"));
}

TEST_F(ZandrexUpdater, ProgramNamesThatLeaveTheFolderAreRefused) {
    for (const QString& name : {QString("../program/prog"), QString("absent")}) {
        QProcess updater;
        updater.start(PackageFolder() + "/VORodaZerudod", {ProgramFolder() + "/", name, "3", "1", "show", "0"});
        ASSERT_TRUE(updater.waitForFinished(60000));
        EXPECT_EQ(updater.exitCode(), 2) << name.toStdString();
    }
    EXPECT_EQ(ReadWholeFile(ProgramFolder() + "/lib.dat"), "old library");
}

// The main window's road runs the updater with administrator rights in an environment of the
// elevation's own; the program it restarts is the user's, in the user's session, as before.
TEST_F(ZandrexUpdater, TheNewProgramStartsAsTheUserAndInTheEnvironmentOfTheOldOne) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a program as another user needs administrator rights";
    constexpr uid_t kNobody = 65534;
    // The user reaches the program's folder, which is its own; the old program is a real binary,
    // so that the updater finds it running by its file.
    ASSERT_EQ(::chmod(QFile::encodeName(FTemp.path()).constData(), 0711), 0);
    ASSERT_EQ(::chown(QFile::encodeName(ProgramFolder()).constData(), kNobody, kNobody), 0);
    QFile::remove(ProgramFolder() + "/prog");
    ASSERT_TRUE(QFile::copy("/bin/sleep", ProgramFolder() + "/prog"));
    ASSERT_TRUE(QFile::setPermissions(ProgramFolder() + "/prog", QFile::permissions("/bin/sleep")));
    Write(PackageFolder(), "prog", "#!/bin/sh\necho \"$(id -u) $MARK\" > \"$(dirname \"$0\")/started\"\n");
    ASSERT_TRUE(QFile::setPermissions(PackageFolder() + "/prog", QFile::permissions("/bin/sleep")));

    QProcess old;
    old.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "env", "-i", "MARK=from the session",
                          "HOME=/", ProgramFolder() + "/prog", "120"});
    ASSERT_TRUE(old.waitForStarted());
    // setpriv and env replace themselves with the program: the updater looks for it by its file,
    // so it runs the update only once the process is the program.
    const QString oldExe = QStringLiteral("/proc/%1/exe").arg(old.processId());
    for (int i = 0; i < 1200 && QFileInfo(oldExe).symLinkTarget() != ProgramFolder() + "/prog"; ++i)
        QThread::msleep(25);
    ASSERT_EQ(QFileInfo(oldExe).symLinkTarget(), ProgramFolder() + "/prog");
    EXPECT_EQ(RunUpdater(), 0) << ReadWholeFile(PackageFolder() + "/updater.log").toStdString();
    EXPECT_EQ(StartedMark(), "65534 from the session") << ReadWholeFile(PackageFolder() + "/updater.log").toStdString();
    EXPECT_TRUE(old.waitForFinished(5000));  // ended by the updater
}
