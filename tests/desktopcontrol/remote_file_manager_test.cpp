// The remote file manager through the session component over a real client on the fake library:
// the host's listings, deletions and new folders on a temp folder, the file-list packets they
// send, the lists a peer sends handled off its delivering thread, and the replies a controller
// applies to the viewer of its host.

#include "desktopcontrol/files/file_list_packets.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "foundation/remote_file_listing.h"
#include "foundation/wire_path.h"
#include "tests/desktopcontrol/file_manager_fixture.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/null_win_viewer.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scoped_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <thread>

namespace {

using Fake = FakeDisplayConfiguration;

class RemoteFileManager : public ComponentWithOneMonitorTest {
protected:
    QString Wire(const QString& name) const { return LocalPathToWire(Local(name)); }
    QString Local(const QString& name) const { return Folder.path() + QLatin1Char('/') + name; }
    static bool MakeFile(const QString& path, const QByteArray& content = "x") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    static QString Line(const QString& local, bool folder) {
        const QFileInfo info(local);
        return QStringLiteral("F|") + info.fileName() + QLatin1Char('|') +
               info.lastModified().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('|') +
               QString::number(ListingAttributes(local)) + QLatin1Char('|') + QString::number(folder ? 0 : info.size());
    }
};

const QString C1 = QStringLiteral("c1");

TEST(FileListPackets, BuildAndReadBothForms) {
    EXPECT_EQ(FileListPacketPC({QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char('R')), QByteArray("2Ra\r\nb\r\n"));
    EXPECT_EQ(FileListPacketPC({}, QLatin1Char('D')), QByteArray("2D"));
    EXPECT_EQ(FileListPacketOO({QStringLiteral("x"), QStringLiteral("y")}, QLatin1Char('D')), QByteArray("7Dx#y"));
    EXPECT_EQ(FileListPacketOO({QStringLiteral("x")}, QLatin1Char('L')), QByteArray("7Lx"));
    EXPECT_EQ(FileListPacketOO({}, QLatin1Char('D')), QByteArray("7D"));
    EXPECT_TRUE(FileListPacketOO({QStringLiteral("x")}, QChar(0x20AC)).isEmpty());

    const struct {
        const char* device;
        QByteArray text;
        QStringList items;
    } rows[] = {
        {"PC", "\r\nD|C:|1|2|3|C\r\n", {"", "D|C:|1|2|3|C"}},  // the drives list's empty first line
        {"PC", "a\nb\rc\r\n", {"a", "b", "c"}},
        {"PC", "a\r\n\r\nb", {"a", "", "b"}},
        {"PC", "", {}},
        {"MAC", "#a##b", {"", "a", "", "b"}},
        {"MAC", "a#", {"a", ""}},
        {"MAC", "one", {"one"}},
        {"IOS", "a#b", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(ReadFileListText(QString::fromLatin1(row.device), row.text), row.items);
    }
    EXPECT_EQ(SplitRemovedNames(QStringLiteral("a<b<")), (QStringList{"a", "b", ""}));
}

TEST_F(RemoteFileManager, ListingsOfAFolderAnEmptyFolderAndTheDrives) {
    ProgramLogCapture ProgramLog;
    Admit(C1);
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("empty")));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("b.txt")), "hello"));
    // Names that cannot travel in a line: possible here, impossible on Windows.
    for (const QString& name : {QStringLiteral("a|b"), QStringLiteral("back\\slash"), QStringLiteral("line\nbreak")})
        ASSERT_TRUE(MakeFile(Local(name), "bar"));
    const QString folder = Wire(QString());

    OffMainThread([&] { Control->SendDirecotryFilesListToPeer(C1, folder.chopped(1)); });
    OffMainThread([&] { Control->SendDirecotryFilesListToPeer(C1, Wire(QStringLiteral("empty"))); });
    OffMainThread([&] { Control->SendDirectoryFilesListToPeerOO(C1, Wire(QStringLiteral("empty"))); });
    OffMainThread([&] { Control->SendDirecotryFilesListToPeer(C1, QString()); });

    const QList<QByteArray> lists = SentLists();
    ASSERT_EQ(lists.size(), 4);
    const QStringList lines = {folder.chopped(1), Line(Local(QStringLiteral("b.txt")), false),
                               Line(Local(QStringLiteral("empty")), true), Line(Local(QStringLiteral("sub")), true)};
    EXPECT_EQ(lists[0], FileListPacketPC(lines, QLatin1Char('L')));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("|16|0")) || (ListingAttributes(Local("empty")) & 16));
    EXPECT_EQ(lists[1], QByteArray("2L") + Wire(QStringLiteral("empty")).toUtf8() + "\r\n");
    EXPECT_EQ(lists[2], QByteArray("7L") + Wire(QStringLiteral("empty")).toUtf8());
    EXPECT_TRUE(lists[3].startsWith("2L\r\nD|C:|")) << lists[3].left(60).toStdString();
    EXPECT_EQ(ProgramLog.text().count(QStringLiteral("[ListFolderFiles] left out, the name cannot travel")), 3);
}

TEST_F(RemoteFileManager, AControllerWithoutTheFileRightGetsNoListingAndChangesNothing) {
    Admit(C1, true, true);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("keep.txt"))));
    OffMainThread([&] {
        Control->SendDirecotryFilesListToPeer(C1, Wire(QString()).chopped(1));
        Control->DeleteFiles(C1, Wire(QStringLiteral("keep.txt")) + QLatin1Char('<'));
        Control->CreateDirectory(C1, Wire(QStringLiteral("New")));
    });
    EXPECT_TRUE(SentLists().isEmpty());
    EXPECT_TRUE(SentTexts().isEmpty());
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("keep.txt"))));
    EXPECT_FALSE(QFileInfo::exists(Local(QStringLiteral("New"))));
}

TEST_F(RemoteFileManager, DeleteFilesAnswersOneFolderAndOneFileList) {
    Admit(C1);
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("tree/inner")));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("tree/inner/f"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("a.txt"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("b.txt"))));
    const QString list = QLatin1Char('.') + Wire(QStringLiteral("tree")) + QLatin1Char('<') +
                         Wire(QStringLiteral("a.txt")) + QLatin1Char('<') + Wire(QStringLiteral("b.txt")) +
                         QStringLiteral("<<");
    OffMainThread([&] { Control->DeleteFiles(C1, list); });
    EXPECT_EQ(SentTexts(), (QStringList{QStringLiteral("|FDeleted|") + Wire(QStringLiteral("tree")) + QLatin1Char('|'),
                                        QStringLiteral("|FsDeleted|") + Wire(QStringLiteral("a.txt")) + QLatin1Char('<') +
                                            Wire(QStringLiteral("b.txt")) + QStringLiteral("<|")}));
    EXPECT_FALSE(QFileInfo::exists(Local(QStringLiteral("tree"))));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("a.txt"))));

    Rtc()->ClearJournal();
    OffMainThread([&] {
        Control->DeleteFiles(C1, Wire(QStringLiteral("gone.txt")) + QStringLiteral("<C:\\..\\nothing<Z:\\x<"));
    });
    EXPECT_TRUE(SentTexts().isEmpty());  // nothing removed: no "FsDeleted"
}

TEST_F(RemoteFileManager, CreateDirectoryTakesTheFirstFreeNumberedName) {
    Admit(C1);
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("New")));
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("New1")));
    OffMainThread([&] { Control->CreateDirectory(C1, Wire(QStringLiteral("New"))); });
    EXPECT_TRUE(QFileInfo(Local(QStringLiteral("New2"))).isDir());
    EXPECT_EQ(SentTexts(), QStringList{QStringLiteral("|DCreated|") + Wire(QStringLiteral("New2")) + QLatin1Char('|')});
}

TEST_F(RemoteFileManager, RenameNeverReplacesAndNeedsBothNames) {
    Admit(C1);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("a")), "A"));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("b")), "B"));
    OffMainThread([&] {
        Control->FileRename(C1, Wire(QStringLiteral("a")), Wire(QStringLiteral("b")));
        Control->FileRename(C1, Wire(QStringLiteral("a")), QString());
        Control->FileRename(C1, Wire(QStringLiteral("a")), Wire(QStringLiteral("c")));
    });
    QFile b(Local(QStringLiteral("b")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("B"));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("c"))));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("a"))));
}

TEST_F(RemoteFileManager, SendFilesListStopsForAPeerThatIsGone) {
    const auto peer = Admit(C1);
    for (const TPeerConnectionStatus status : {pcCLOSED, pcDISCONNECTED, pcFAILED}) {
        peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = status; });
        bool sent = true;
        OffMainThread([&] { sent = Control->SendFilesListToPeer(C1, {QStringLiteral("x")}, QLatin1Char('S')); });
        EXPECT_FALSE(sent) << int(status);
    }
    EXPECT_TRUE(SentLists().isEmpty());
    bool sent = true;
    OffMainThread([&] { sent = Control->SendFilesListToPeer(QStringLiteral("nobody"), {}, QLatin1Char('S')); });
    EXPECT_FALSE(sent);
    peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
    OffMainThread([&] { sent = Control->SendFilesListToPeer(C1, {QStringLiteral("x")}, QLatin1Char('S')); });
    EXPECT_TRUE(sent);
    EXPECT_EQ(SentLists(), QList<QByteArray>{QByteArray("2Sx\r\n")});
}

// Delete lists a peer sends: carried out only for a controller with the file right, answered
// with the removed items ('D'): always to a PC, to another device only when something went.
TEST_F(RemoteFileManager, ReceivedDeleteListsAreAnsweredByDeviceAndRight) {
    const auto pc = Admit(C1);
    const auto mac = Admit(QStringLiteral("m1"), true, false, QStringLiteral("MAC"));
    const auto watcher = Admit(QStringLiteral("w1"), true, true);
    const auto noFiles = Admit(QStringLiteral("n1"), false, false);
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("w.txt"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("p.txt"))));
    ASSERT_TRUE(MakeFile(Local(QStringLiteral("m.txt"))));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("d/e")));

    const auto wait = [&](int lists) { return PumpUntil([&] { return SentLists().size() >= lists; }); };
    // Refused: nothing is deleted and nothing answered.
    Control->ClientWebRTCReceiveFilesToDelete(watcher, Wire(QStringLiteral("w.txt")).toUtf8() + "\r\n");
    Control->ClientWebRTCReceiveFilesToDelete(noFiles, Wire(QStringLiteral("w.txt")).toUtf8() + "\r\n");
    // Nothing removable: an empty 'D' to the PC, nothing to the Mac.
    Control->ClientWebRTCReceiveFilesListFOO(mac, QLatin1Char('R'), "#C:\\nowhere\\x");
    Control->ClientWebRTCReceiveFilesToDelete(pc, "C:\\nowhere\\x\r\n");
    ASSERT_TRUE(wait(1));
    EXPECT_EQ(SentLists(), QList<QByteArray>{QByteArray("2D")});
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("w.txt"))));

    Rtc()->ClearJournal();
    Control->ClientWebRTCReceiveFilesToDelete(
        pc, (Wire(QStringLiteral("p.txt")) + QStringLiteral("\r\n.") + Wire(QStringLiteral("d")) + QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(wait(1));
    EXPECT_EQ(SentLists().value(0),
              FileListPacketPC({Wire(QStringLiteral("p.txt")), Wire(QStringLiteral("d"))}, QLatin1Char('D')));
    Rtc()->ClearJournal();
    Control->ClientWebRTCReceiveFilesListFOO(mac, QLatin1Char('R'), ("#" + Wire(QStringLiteral("m.txt"))).toUtf8());
    ASSERT_TRUE(wait(1));
    EXPECT_EQ(SentLists().value(0), FileListPacketOO({Wire(QStringLiteral("m.txt"))}, QLatin1Char('D')));
    EXPECT_FALSE(QFileInfo::exists(Local(QStringLiteral("d"))));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("m.txt"))));
    EXPECT_TRUE(QFile::exists(Local(QStringLiteral("w.txt"))));
}

// Controller side: the host's lists and replies reach the viewer registered for that host.
TEST_F(RemoteFileManager, ListsAndRepliesReachTheViewerOfTheHost) {
    const std::shared_ptr<TPeer> host = AddPeer(*Client, QStringLiteral("h1"));
    ASSERT_NE(host, nullptr);
    const auto viewer = std::make_shared<FileListRecordingViewer>();
    ASSERT_TRUE(Control->AddDViewer(QStringLiteral("h1"), viewer));

    Control->ClientWebRTCReceiveFilesList(host, "C:\\x\r\nF|a|20240101000000|32|1\r\n");
    ASSERT_TRUE(PumpUntil([&] { return viewer->Calls().size() == 1; }));
    Control->ClientWebRTCReceiveFilesDeleted(host, "C:\\x\\a\r\n");
    ASSERT_TRUE(PumpUntil([&] { return viewer->Calls().size() == 2; }));
    Control->ClientWebRTCReceiveFilesDeleted(host, "");  // nothing removed: nothing to show
    OffMainThread([&] {
        Control->FileIsRemoved(QStringLiteral("h1"), QStringLiteral("C:\\x\\b"));
        Control->FilesIsRemoved(QStringLiteral("h1"), QStringLiteral("C:\\x\\c<C:\\x\\d<"));
        Control->DirIsCreated(QStringLiteral("h1"), QStringLiteral("C:\\x\\New"));
        Control->FilesIsRemoved(QStringLiteral("nobody"), QStringLiteral("C:\\x\\c<"));
    });
    EXPECT_EQ(viewer->Calls(), (QStringList{"list C:\\x;F|a|20240101000000|32|1", "removed C:\\x\\a",
                                            "removed one C:\\x\\b", "removed C:\\x\\c;C:\\x\\d;", "created C:\\x\\New"}));
}

// Controller side: the requests as they leave.
TEST_F(RemoteFileManager, RequestsToTheHost) {
    const std::shared_ptr<TPeer> host = AddPeer(*Client, QStringLiteral("h1"));
    ASSERT_NE(host, nullptr);
    host->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
    OffMainThread([&] {
        Control->GetFileList(QStringLiteral("h1"), QStringLiteral("C:\\x"));
        Control->RenameFileOrDir(QStringLiteral("h1"), QStringLiteral("C:\\a"), QStringLiteral("C:\\b"));
        Control->DeleteFileOrDir(QStringLiteral("h1"), QStringLiteral(".C:\\x"));
        Control->Makedir(QStringLiteral("h1"), QStringLiteral("C:\\New"));
        Control->DeleteFilesOrDirectory(QStringLiteral("h1"), {QStringLiteral("C:\\a"), QStringLiteral(".C:\\d")});
        Control->DeleteFilesOrDirectoryOO(QStringLiteral("h1"), {QStringLiteral("C:\\a"), QStringLiteral(".C:\\d")});
        Control->GetFileList(QStringLiteral("nobody"), QStringLiteral("C:\\x"));
    });
    EXPECT_EQ(SentTexts(), (QStringList{"|GListFile|C:\\x|", "|RFile|C:\\a|C:\\b|", "|DFile|.C:\\x|", "|MkDir|C:\\New|"}));
    EXPECT_EQ(SentLists(), (QList<QByteArray>{"2RC:\\a\r\n.C:\\d\r\n", "7RC:\\a#.C:\\d"}));
}

// A host that floods its controller with lists: a few of its lists are handled at a time and a
// bounded number wait, the rest is dropped with one log line; another host's lists go on meanwhile.
TEST_F(RemoteFileManager, AFloodOfListsFromOnePeerIsBounded) {
    const std::shared_ptr<TPeer> flooding = AddPeer(*Client, QStringLiteral("h1"));
    const std::shared_ptr<TPeer> other = AddPeer(*Client, QStringLiteral("h2"));
    ASSERT_NE(flooding, nullptr);
    ASSERT_NE(other, nullptr);
    const auto held = std::make_shared<HeldFileListViewer>();
    const auto recording = std::make_shared<FileListRecordingViewer>();
    ASSERT_TRUE(Control->AddDViewer(QStringLiteral("h1"), held));
    ASSERT_TRUE(Control->AddDViewer(QStringLiteral("h2"), recording));
    const int handled = FileListTaskQueue::kRunningPerPeer + FileListTaskQueue::kWaitingPerPeer;
    const int sent = handled + 500;

    for (int i = 0; i < sent; ++i)
        Control->ClientWebRTCReceiveFilesList(flooding, "C:\\x\r\n");
    EXPECT_TRUE(PumpUntil([&] { return held->Entered() == FileListTaskQueue::kRunningPerPeer; }));
    Control->ClientWebRTCReceiveFilesList(other, "C:\\y\r\n");
    EXPECT_TRUE(PumpUntil([&] { return recording->Calls().size() == 1; }));
    EXPECT_EQ(held->Entered(), FileListTaskQueue::kRunningPerPeer);

    held->Release();
    EXPECT_TRUE(PumpUntil([&] { return held->Entered() == handled; }));
    EXPECT_EQ(LogText().count(QStringLiteral("[TTHReceiveFilesList] list of h1 dropped")), 1);
    // The queue is empty again: the next list is taken.
    Control->ClientWebRTCReceiveFilesList(flooding, "C:\\x\r\n");
    EXPECT_TRUE(PumpUntil([&] { return held->Entered() == handled + 1; }));
    EXPECT_EQ(held->Entered(), handled + 1);
}

}  // namespace
