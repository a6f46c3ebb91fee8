#include "companions/bridge_shared_pid.h"
#include "companions/companion_command_lines.h"
#include "platform/shared_memory_section.h"
#include "platform/windows_command_line.h"
#include "tests/companions/companion_start_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/scoped_local_user.h"
#include "tests/support/spawned_child.h"
#include "platform/process_list.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {


CompanionCommandValues values(bool rebranded, bool service) {
    return CompanionCommandValues{.ownId = QStringLiteral("123456789"),
                                  .language = QStringLiteral("English"),
                                  .version = QStringLiteral("4.2.0.17"),
                                  .displayName = QStringLiteral("Zandrex Remote"),
                                  .processId = 4321,
                                  .rebranded = rebranded,
                                  .customIcon = rebranded,
                                  .debug = true,
                                  .shareClipboard = true,
                                  .multiUser = service,
                                  .service = service};
}

TEST(CompanionCommandLinesTest, TextsAreTheOnesTheCompanionsParse) {
    const CompanionCommandValues plainUser = values(false, false);
    const CompanionCommandValues rebrandedService = values(true, true);
    struct Case {
        QString built;
        const char* expected;
    };
    const std::vector<Case> cases{
        {CompanionCommandLines::desktopViewer(plainUser, QStringLiteral("987654321"), QStringLiteral("Linux PC")),
         R"(-id=123456789 -idhost=987654321 -language=English -pid=4321 -name="Zandrex Remote" -device="Linux PC" -rebbranded=0 -CustomIcon=0 -debug=1 -shareclipboard=1 -multiuser=0)"},
        {CompanionCommandLines::fileViewer(plainUser),
         R"(-language=English -pid=4321 -name="Zandrex Remote" -rebbranded=0 -CustomIcon=0 -debug=1 -shareclipboard=1 -multiuser=0)"},
        {CompanionCommandLines::fileViewer(rebrandedService),
         R"(-language=English -pid=4321 -name="Zandrex Remote" -rebbranded=1 -CustomIcon=1 -debug=1 -shareclipboard=1 -multiuser=1)"},
        {CompanionCommandLines::inboxViewer(plainUser),
         R"(-language=English -pid=4321 -name="Zandrex Remote" -rebbranded=0 -CustomIcon=0 -debug=1)"},
        {CompanionCommandLines::printPreview(rebrandedService),
         R"(-language=English -pid=4321 -name="Zandrex Remote" -rebbranded=1 -CustomIcon=1 -debug=1 -multiuser=1)"},
        {CompanionCommandLines::chat(plainUser),
         R"(-version=4.2.0.17 -pid=4321 -name="Zandrex Remote" -id=123456789 -service=0 -rebranded=0 -CustomIcon=0 -debug=1 -language=English)"},
        {CompanionCommandLines::chat(rebrandedService),
         R"(-version=4.2.0.17 -pid=4321 -name="Zandrex Remote" -id=123456789 -service=1 -rebranded=1 -CustomIcon=1 -debug=1 -language=English)"},
        {CompanionCommandLines::pipeBridge(plainUser), R"(-version=4.2.0.17 -pid=4321 -name="Zandrex Remote" -service=0 -debug=1)"},
        {CompanionCommandLines::pipeBridge(rebrandedService),
         R"(-version=4.2.0.17 -pid=4321 -name="Zandrex Remote" -service=1 -rebranded=1 -debug=1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

class CompanionStartTest : public CompanionStartFixture {};

TEST_F(CompanionStartTest, FreshDataRootGetsEveryCompanionUnderItsFolder) {
    QFile standIn(QStringLiteral(ZR_COMPANION));
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    const QByteArray expected = standIn.readAll();
    const std::vector<std::pair<CompanionProgram, const char*>> table{
        {CompanionProgram::DesktopViewer, "ZandrexRemoteControlViewer"}, {CompanionProgram::FileViewer, "ZandrexRemoteViewer"},
        {CompanionProgram::InboxViewer, "ZandrexInboxViewer"},          {CompanionProgram::PrintPreview, "VUDaridudAdurova"},
        {CompanionProgram::Chat, "ZandrexChat"},                        {CompanionProgram::PipeBridge, "ZandrexRemoteBridge"},
    };
    for (const auto& [companion, folder] : table) {
        const QString path = FUserFolder + QLatin1String(folder) + QStringLiteral("/ZandrexRemote");
        EXPECT_EQ(CompanionFiles::path(companion), path);
        ASSERT_TRUE(CompanionFiles::prepare(companion)) << path.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u) << folder;
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == expected) << folder;
    }
}

TEST_F(CompanionStartTest, EachCompanionIsStartedWithItsExactArguments) {
    const QString pid = QString::number(::getpid());
    const QStringList viewerStart{QStringLiteral("-language=Italiano"), QStringLiteral("-pid=") + pid,
                                  QStringLiteral("-name=Zandrex Remote"), QStringLiteral("-rebbranded=0"),
                                  QStringLiteral("-CustomIcon=0"), QStringLiteral("-debug=0")};
    const uint32_t viewer = remember(GF_StartFileTransferViewer(false));
    ASSERT_GT(viewer, 1u);
    EXPECT_EQ(recordedArguments(QStringLiteral("CLIREW"), viewer),
              (viewerStart + QStringList{QStringLiteral("-shareclipboard=1"), QStringLiteral("-multiuser=0")}));

    const uint32_t inbox = remember(GF_StartInboxViewer(false));
    ASSERT_GT(inbox, 1u);
    EXPECT_EQ(recordedArguments(QStringLiteral("INBOX"), inbox), viewerStart);

    const uint32_t preview = remember(GF_StartVUDaridudAdurova(QStringLiteral("/tmp/job 1.pdf"), false));
    ASSERT_GT(preview, 1u);
    EXPECT_EQ(recordedArguments(QStringLiteral("ZRPRPRW"), preview), (viewerStart + QStringList{QStringLiteral("-multiuser=0")}));

    const uint32_t chat = remember(GF_StartZRChatExe(false));
    ASSERT_GT(chat, 1u);
    EXPECT_EQ(recordedArguments(QStringLiteral("CLICHAT"), chat),
              (QStringList{QStringLiteral("-version=4.2.0.17"), QStringLiteral("-pid=") + pid,
                           QStringLiteral("-name=Zandrex Remote"), QStringLiteral("-id=123456789"),
                           QStringLiteral("-service=0"), QStringLiteral("-rebranded=0"), QStringLiteral("-CustomIcon=0"),
                           QStringLiteral("-debug=0"), QStringLiteral("-language=Italiano")}));

    ASSERT_TRUE(GF_StartPipeBridgeAndLoadSettings());
    EXPECT_EQ(recordedArguments(QStringLiteral("CLIPIPE"), GV_PID_PipeBridge.load()),
              (QStringList{QStringLiteral("-version=4.2.0.17"), QStringLiteral("-pid=") + pid,
                           QStringLiteral("-name=Zandrex Remote"), QStringLiteral("-service=0"), QStringLiteral("-debug=0")}));
    // Each one is a child of the program and found the program's pipe.
    for (uint32_t id : {viewer, inbox, preview, chat, GV_PID_PipeBridge.load()})
        EXPECT_TRUE(PF_IsChildProcess(id)) << id;
    for (CT_ClientType type : {TCT_CLIREW, TCT_INBOX, TCT_ZRPRPRW, TCT_Chat, TCT_CLIPIPE})
        EXPECT_TRUE(registered(type)) << int(type);
}

// The preview asks for its file once it has found the pipe, which may be before or after the
// start returns: the file waits in the queue until then and goes to that preview.
TEST_F(CompanionStartTest, PrintPreviewFindsItsFileQueued) {
    // A file an earlier case queued for a preview that did not ask for it would be handed out first.
    while (GV_PipeServer()->takePendingPrintFile()) {
    }
    const QString file = QStringLiteral("/tmp/zr-print-%1.pdf").arg(::getpid());
    const uint32_t preview = remember(GF_StartVUDaridudAdurova(file, false));
    ASSERT_GT(preview, 1u);
    EXPECT_EQ(GV_FileToPrint.get(), file);
    QFile given(recordsFolder() + QStringLiteral("/ZRPRPRW-%1.jsonl").arg(preview));
    const auto handedOver = [&] {
        if (!given.open(QIODevice::ReadOnly))
            return false;
        const QByteArray lines = given.readAll();
        given.close();
        return lines.contains(R"("command":"PRTHIFI")") && lines.contains(file.toUtf8());
    };
    EXPECT_TRUE(PollUntil(handedOver, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(30)));
    EXPECT_FALSE(GV_PipeServer()->pendingPrintFiles().contains(file));
}

TEST_F(CompanionStartTest, FileViewerRunByHandIsNeitherWrittenNorStarted) {
    GV_DebugMode = true;  // the line is not forced
    GV_PIDReViewer = 1;
    EXPECT_EQ(GF_StartFileTransferViewer(false), 1u);
    EXPECT_FALSE(QFileInfo::exists(CompanionFiles::path(CompanionProgram::FileViewer)));
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("[GF_StartFileTransferViewer] REVIEWER IN DEBUG MODE")));
}

TEST_F(CompanionStartTest, RunningOldCopyIsReplacedWithoutWritingIntoIt) {
    ASSERT_TRUE(GF_StartPipeBridgeAndLoadSettings());
    const uint32_t old = GV_PID_PipeBridge.load();
    remember(old);
    const QString path = CompanionFiles::path(CompanionProgram::PipeBridge);
    struct stat before {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &before), 0);
    ASSERT_TRUE(registered(TCT_CLIPIPE));

    const uint32_t fresh = remember(GF_StartPipeBridgeExe(false));
    ASSERT_GT(fresh, 1u);
    struct stat after {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_TRUE(PF_IsChildProcess(old));
    EXPECT_TRUE(PF_IsChildProcess(fresh));
}

// A companion runs as the program: one in a folder any user may write (and so replace the file
// between its writing and its start) is not started.
TEST_F(CompanionStartTest, ACompanionOthersCouldReplaceIsNotStarted) {
    const QString path = CompanionFiles::path(CompanionProgram::PipeBridge);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0777), 0);
    EXPECT_EQ(GF_StartPipeBridgeExe(false), 0u);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("[GF_StartPipeBridgeExe] refused ") + path)) << FLog.text().toStdString();
    EXPECT_TRUE(FLog.text().contains(QStringLiteral(" can be written by other users")));
}

// Root writes the companions into the session user's own folder, where that user may have
// planted links to root's files: under a companion's name, under a library's name, and in place
// of a companion's folder. Nothing of root's is written, replaced or handed over; in the folders
// that are sound the companion and the library land as the user's own files.
TEST_F(CompanionStartTest, RootNeverWritesThroughWhatTheSessionUserPlanted) {
    const ScopedLocalUser user("cf");
    if (!user.made())
        GTEST_SKIP() << user.whyNot().toStdString();
    QTemporaryDir scratch;
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
    const QString home = scratch.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user.userId(), user.groupId()), 0);
    const QString rootsFile = scratch.filePath(QStringLiteral("roots-file"));
    ASSERT_TRUE(WriteWholeFile(rootsFile, "root's own\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(rootsFile).constData(), 0644), 0);
    const QString rootsFolder = scratch.filePath(QStringLiteral("roots-folder"));
    ASSERT_TRUE(QDir().mkdir(rootsFolder));

    const QString bridge = home + QStringLiteral("/ZandrexRemoteBridge/ZandrexRemote");
    const QString viewerFolder = home + QStringLiteral("/ZandrexRemoteControlViewer/");
    const QString library = viewerFolder + QStringLiteral("libZandrexQUOL.so");
    const QString monitors = viewerFolder + QStringLiteral("libzr_platform_monitors.so");
    const QByteArray bridgeFolderName = QFile::encodeName(QFileInfo(bridge).absolutePath());
    const QByteArray bridgeName = QFile::encodeName(bridge), viewerFolderName = QFile::encodeName(viewerFolder),
                     libraryName = QFile::encodeName(library), monitorsName = QFile::encodeName(monitors),
                     chatName = QFile::encodeName(home + QStringLiteral("/ZandrexChat")),
                     rootsFileName = QFile::encodeName(rootsFile), rootsFolderName = QFile::encodeName(rootsFolder);
    ASSERT_TRUE(user.runAs([&] {
        return ::mkdir(bridgeFolderName.constData(), 0755) == 0 && ::symlink(rootsFileName.constData(), bridgeName.constData()) == 0 &&
               ::mkdir(viewerFolderName.constData(), 0755) == 0 && ::symlink(rootsFileName.constData(), libraryName.constData()) == 0 &&
               ::symlink(rootsFileName.constData(), monitorsName.constData()) == 0 &&
               ::symlink(rootsFolderName.constData(), chatName.constData()) == 0;
    }));
    const RcDataResourceFixture realTimeLibrary(QStringLiteral("ZANDC"), QByteArray("real-time library\n"));
    ASSERT_TRUE(realTimeLibrary.ok()) << realTimeLibrary.error().toStdString();
    SetCompanionFolders(home + QLatin1Char('/'), true);
    GV_SessionUserName = user.name();
    const bool bridgePlaced = CompanionFiles::prepare(CompanionProgram::PipeBridge);
    GF_ExtractZRDesktopViewer();
    const bool chatPlaced = CompanionFiles::prepare(CompanionProgram::Chat);
    GV_SessionUserName = QString();

    EXPECT_EQ(ReadWholeFile(rootsFile), QByteArray("root's own\n"));
    struct stat facts {};
    ASSERT_EQ(::stat(rootsFileName.constData(), &facts), 0);
    EXPECT_EQ(facts.st_uid, 0u);
    EXPECT_EQ(facts.st_mode & 07777, 0644u);
    EXPECT_EQ(facts.st_nlink, 1u);
    EXPECT_FALSE(chatPlaced) << "a folder that is another user's link to root's folder";
    EXPECT_TRUE(QDir(rootsFolder).isEmpty()) << QDir(rootsFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ').toStdString();
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("[GF_StartZRChatExe] cannot use folder ") + home + QStringLiteral("/ZandrexChat/")))
        << FLog.text().toStdString();

    EXPECT_TRUE(bridgePlaced);
    QFile standIn(QStringLiteral(ZR_COMPANION));
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    const QByteArray companion = standIn.readAll();
    const struct {
        QString path;
        QByteArray content;
    } placed[] = {{bridge, companion}, {viewerFolder + QStringLiteral("ZandrexRemote"), companion}, {library, "real-time library\n"}};
    for (const auto& p : placed) {
        ASSERT_EQ(::lstat(QFile::encodeName(p.path).constData(), &facts), 0) << p.path.toStdString();
        EXPECT_TRUE(S_ISREG(facts.st_mode)) << p.path.toStdString();
        EXPECT_EQ(facts.st_uid, user.userId()) << p.path.toStdString();
        EXPECT_EQ(facts.st_gid, user.groupId()) << p.path.toStdString();
        EXPECT_TRUE(ReadWholeFile(p.path) == p.content) << p.path.toStdString();
    }
}

TEST_F(CompanionStartTest, NoBridgeMeansNoIdAndFalse) {
    GV_BridgeFolder = QString();  // the user's folders are not known
    EXPECT_FALSE(GF_StartPipeBridgeAndLoadSettings());
    EXPECT_EQ(GV_PID_PipeBridge.load(), 0u);
}

TEST_F(CompanionStartTest, SharedPidFollowsTheBridge) {
    EXPECT_EQ(ReadSharedPid(QString::fromLatin1(kPipeBridgePidSection)), 0u);
    ASSERT_TRUE(GF_StartPipeBridgeAndLoadSettings());
    const uint32_t bridge = GV_PID_PipeBridge.load();
    const auto published = [&] { return ReadSharedPid(QString::fromLatin1(kPipeBridgePidSection)) == bridge; };
    EXPECT_TRUE(PollUntil(published, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
                          std::chrono::seconds(15)));
    // Killed, the bridge leaves its section behind: the id it holds names no process any more,
    // already before its parent reaps it. (A process still tearing itself down can look ended to
    // the process list a moment before it is a zombie: the reading is waited for, not sampled.)
    ::kill(pid_t(bridge), SIGKILL);
    const auto gone = [&] { return ReadSharedPid(QString::fromLatin1(kPipeBridgePidSection)) == 0; };
    EXPECT_TRUE(PollUntil(gone, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
                          std::chrono::seconds(15)));
    ProcessSpawner::instance()->waitForExit(bridge, std::chrono::seconds(10));
    EXPECT_EQ(ReadSharedPid(QString::fromLatin1(kPipeBridgePidSection)), 0u);
}

TEST_F(CompanionStartTest, ShortSectionReadsZero) {
    const QString name = QStringLiteral("Local\\ShortPidSection");
    auto section = SharedMemorySection::create(name + QStringLiteral("-%1").arg(::getuid()), 2);
    ASSERT_NE(section, nullptr);
    section->data()[0] = uint8_t(::getpid());
    EXPECT_EQ(ReadSharedPid(name), 0u);
    SharedMemorySection::unlink(section->windowsName());
}

// Run only by the next test, in a process of its own: plays the main program, starts every
// companion, writes their ids to ZR_TEST_STARTED_FILE and waits to be killed.
TEST_F(CompanionStartTest, DISABLED_MainProgramThatStartsEveryCompanion) {
    // The stand-ins end by themselves when the program's pipe goes; a desktop viewer that does
    // not (a shell that only sleeps) shows that the job ends what would otherwise outlive it.
    const QString viewer = CompanionFiles::path(CompanionProgram::DesktopViewer);
    QDir().mkpath(QFileInfo(viewer).absolutePath());
    QFile script(viewer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList ids;
    for (uint32_t id : {GF_StartFileTransferViewer(false), GF_StartInboxViewer(false), GF_StartZRChatExe(false),
                        GF_StartPipeBridgeExe(false), GF_StartVUDaridudAdurova(QStringLiteral("/tmp/none.pdf"), false),
                        GF_StartZRDesktopViewer(QStringLiteral("987654321"), QStringLiteral("PC"), false)})
        ids << QString::number(id);
    QFile file(qEnvironmentVariable("ZR_TEST_STARTED_FILE") + QStringLiteral(".part"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ids.join(QLatin1Char(' ')).toUtf8());
    file.close();
    QFile::rename(file.fileName(), qEnvironmentVariable("ZR_TEST_STARTED_FILE"));
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(CompanionStartTest, KilledMainProgramTakesEveryCompanionWithIt) {
    const QString startedFile = FRecords + QStringLiteral("/started");
    QDir().mkpath(FUserFolder + QStringLiteral("main"));
    qputenv("ZR_TEST_SHARED_ROOT", (FUserFolder + QStringLiteral("main")).toLocal8Bit());
    qputenv("ZR_TEST_STARTED_FILE", startedFile.toLocal8Bit());
    SpawnedChild mainProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                             {QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=CompanionStartTest.DISABLED_MainProgramThatStartsEveryCompanion")},
                             std::nullopt);
    qunsetenv("ZR_TEST_SHARED_ROOT");
    qunsetenv("ZR_TEST_STARTED_FILE");
    ASSERT_TRUE(PollUntil([&] { return QFileInfo::exists(startedFile); },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, std::chrono::seconds(60)));
    QFile file(startedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList ids = QString::fromUtf8(file.readAll()).split(QLatin1Char(' '));
    ASSERT_EQ(ids.size(), 6);
    for (const QString& id : ids) {
        ASSERT_GT(id.toUInt(), 1u);
        EXPECT_TRUE(ReadProcess(id.toUInt()).has_value()) << id.toStdString();
    }
    mainProgram.killAndLeaveUncollected();
    EXPECT_EQ(mainProgram.collectSignal(), SIGKILL);
    for (const QString& id : ids)
        EXPECT_TRUE(WaitUntilEnded(id.toUInt())) << "companion " << id.toStdString() << " outlived the program";
}

}  // namespace
