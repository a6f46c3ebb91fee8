// The remote file manager end to end between two session components over the fake library's
// relay: the controller's requests reach the host's handlers as tagged messages, and the host's
// lists come back to the viewer the controller registered for that host.

#include "desktopcontrol/files/file_list_packets.h"
#include "foundation/wire_path.h"
#include "tests/desktopcontrol/file_list_recording_viewer.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <thread>

namespace {

class RemoteFileManagerPair : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_TRUE(Folder.isValid());
        for (Side* side : {&Host, &Controller})
            side->Peer->UpdateInfo([](TPeerInfo& info) {
                info.ConnectionStatus = pcCONNECTED;
                info.ShareFiles = true;
                info.OnlyWieving = false;
            });
        ASSERT_TRUE(Controller.Control->AddDViewer(QString::fromLatin1(kHostId), Viewer));
    }
    bool WaitForCalls(int count) {
        return PollUntil([&] { return Viewer->Calls().size() >= count; },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(20));
    }
    QString Wire(const QString& name) const { return LocalPathToWire(Folder.path() + QLatin1Char('/') + name); }

    std::shared_ptr<FileListRecordingViewer> Viewer = std::make_shared<FileListRecordingViewer>();
    QTemporaryDir Folder;
};

TEST_F(RemoteFileManagerPair, AControllerListsAFolderAndDeletesAFileOfItsHost) {
    QFile file(Folder.path() + QStringLiteral("/a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = Wire(QString()).chopped(1);
    const QString host = QString::fromLatin1(kHostId);

    std::thread([&] { Controller.Control->GetFileList(host, folder); }).join();
    ASSERT_TRUE(WaitForCalls(1));
    const QString listing = Viewer->Calls().value(0);
    EXPECT_TRUE(listing.startsWith(QStringLiteral("list ") + folder + QStringLiteral(";F|a.txt|"))) << listing.toStdString();

    std::thread([&] { Controller.Control->DeleteFilesOrDirectory(host, {Wire(QStringLiteral("a.txt"))}); }).join();
    ASSERT_TRUE(WaitForCalls(2));
    EXPECT_EQ(Viewer->Calls().value(1), QStringLiteral("removed ") + Wire(QStringLiteral("a.txt")));
    EXPECT_FALSE(QFile::exists(Folder.path() + QStringLiteral("/a.txt")));
}

TEST_F(RemoteFileManagerPair, AWatchingControllersDeleteListChangesNothing) {
    Host.Peer->UpdateInfo([](TPeerInfo& info) { info.OnlyWieving = true; });
    QFile file(Folder.path() + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString host = QString::fromLatin1(kHostId);
    std::thread([&] { Controller.Control->DeleteFilesOrDirectory(host, {Wire(QStringLiteral("keep.txt"))}); }).join();
    // The host logs its refusal and answers nothing.
    ASSERT_TRUE(PollUntil(
        [&] {
            QFile log(QDir(LogFolder(Host)).entryInfoList({QStringLiteral("*.log")}).value(0).filePath());
            return Host.Control->DrainLog(std::chrono::seconds(1)) && log.open(QIODevice::ReadOnly) &&
                   log.readAll().contains("[TTHReceiveFilesList.DeleteFilePC] refused");
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(20)));
    EXPECT_TRUE(QFile::exists(Folder.path() + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(Viewer->Calls().isEmpty());
}

}  // namespace
