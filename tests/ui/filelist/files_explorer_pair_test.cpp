// The remote file list end to end: the list on the controller's side, its requests going through
// the controller's session component and the fake library's relay to a host component that works
// on a real folder, and the host's answers coming back through the viewer into the list.

#include "foundation/wire_path.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"
#include "ui/filelist/zrtc_files_explorer.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <thread>

namespace {

class FilesExplorerPair : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Settings.isValid());
        for (Side* side : {&Host, &Controller})
            side->Peer->UpdateInfo([](TPeerInfo& info) {
                info.ConnectionStatus = pcCONNECTED;
                info.ShareFiles = true;
                info.OnlyWieving = false;
            });
        Viewer = std::make_shared<TZRTCWinViewer>(nullptr, true, Settings.filePath(QStringLiteral("SConf.ini")));
        Viewer->SetFileExplorer(&List);
        ASSERT_TRUE(Controller.Control->AddDViewer(QString::fromLatin1(kHostId), Viewer));
        List.SetIdHost(QString::fromLatin1(kHostId));
        List.SetDesktopControl(Controller.Control);
    }
    void TearDown() override {
        SessionComponentPair::TearDown();
        Viewer.reset();
    }
    bool Until(const std::function<bool()>& Done) {
        return PollUntil(Done, [] { QApplication::processEvents(QEventLoop::AllEvents, 10); }, std::chrono::seconds(20));
    }
    bool Shows(const QString& Caption) { return !List.findItems(Caption, Qt::MatchExactly, 0).isEmpty(); }
    QString Local(const QString& Name) const { return Folder.path() + QLatin1Char('/') + Name; }

    QTemporaryDir Folder;
    QTemporaryDir Settings;
    TZRTCFilesExplorer List;
    std::shared_ptr<TZRTCWinViewer> Viewer;
};

TEST_F(FilesExplorerPair, ListRenameCreateAndDeleteOnTheHostsFolder) {
    QFile file(Local(QStringLiteral("a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    const QString folder = LocalPathToWire(Folder.path() + QLatin1Char('/'));

    // Navigation asks for the listing; the host's answer fills the list.
    List.GetDir(folder);
    ASSERT_TRUE(Until([&] { return Shows(QStringLiteral("a.txt")); }));
    EXPECT_EQ(List.Directory(), folder);
    EXPECT_EQ(List.topLevelItem(0)->text(0), QStringLiteral(".."));

    // F2 and a new name rename the host's file.
    QTreeWidgetItem* item = List.findItems(QStringLiteral("a.txt"), Qt::MatchExactly, 0).first();
    List.setCurrentItem(item);
    item->setSelected(true);
    List.show();
    QTest::keyClick(&List, Qt::Key_F2);
    auto* editor = List.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("b.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(Until([&] { return QFile::exists(Local(QStringLiteral("b.txt"))); }));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("a.txt"))));

    // A new folder is made on the host, which reports it back into the list.
    EXPECT_TRUE(List.CreateNewDirectory(QStringLiteral("Made")));
    ASSERT_TRUE(Until([&] { return Shows(QStringLiteral("Made")); }));
    EXPECT_TRUE(QDir(Local(QStringLiteral("Made"))).exists());

    // Deleting the selection removes both on the host, and the host's answer takes them off.
    List.clearSelection();
    for (const QString& name : {QStringLiteral("b.txt"), QStringLiteral("Made")})
        List.findItems(name, Qt::MatchExactly, 0).first()->setSelected(true);
    List.DeleteSelectedFiles();
    ASSERT_TRUE(Until([&] { return !Shows(QStringLiteral("b.txt")) && !Shows(QStringLiteral("Made")); }));
    EXPECT_FALSE(QFile::exists(Local(QStringLiteral("b.txt"))));
    EXPECT_FALSE(QDir(Local(QStringLiteral("Made"))).exists());
}

}  // namespace
