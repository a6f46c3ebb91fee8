// The remote file list offscreen, fed listings as the host writes them, with a session component
// that records the requests the list makes.

#include "tests/support/null_desktop_control.h"
#include "tests/support/poll_until.h"
#include "ui/filelist/zrtc_files_explorer.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kHost = QStringLiteral("987654321");

class RequestRecordingControl final : public NullDesktopControl {
public:
    QStringList Requests;
    void GetFileList(const QString& id, const QString& Folder) override { Requests << id + " list " + Folder; }
    void RenameFileOrDir(const QString& id, const QString& OldName, const QString& NewName) override {
        Requests << id + " rename " + OldName + " > " + NewName;
    }
    void DeleteFilesOrDirectory(const QString& id, const QStringList& List) override {
        Requests << id + " delete [" + List.join(QLatin1Char(',')) + "]";
    }
    void DeleteFilesOrDirectoryOO(const QString& id, const QStringList& List) override {
        Requests << id + " deleteOO [" + List.join(QLatin1Char(',')) + "]";
    }
    void Makedir(const QString& id, const QString& Dir) override { Requests << id + " mkdir " + Dir; }
};

const QStringList kDrives{QStringLiteral("D|C:|500000000000|100000000000|3|System (C:)"),
                          QStringLiteral("D|E:|0|0|5|Disc (E:)")};
const QStringList kDocuments{
    QStringLiteral("F|b.txt|20260301101500|32|2048"), QStringLiteral("F|Zeta|20260101000000|16|0"),
    QStringLiteral("F|README|20250101000000|33|10"),  QStringLiteral("F|alpha|20260201000000|16|0"),
    QStringLiteral("F|A.PDF|20240101000000|32|5000000"),
};

class FilesExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        List.SetIdHost(kHost);
        List.SetDesktopControl(Control);
    }
    // Shows a listing as the host's answer does (from another thread, like the list threads).
    void Show(const QString& Folder, const QStringList& Lines) {
        std::thread([&] { List.UpdateFileList(Folder, Lines); }).join();
        QApplication::processEvents();
    }
    QStringList Captions() const {
        QStringList captions;
        for (int i = 0; i < List.topLevelItemCount(); ++i)
            captions << List.topLevelItem(i)->text(0);
        return captions;
    }
    QTreeWidgetItem* Item(const QString& Caption) const {
        const QList<QTreeWidgetItem*> found = List.findItems(Caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList TakeRequests() { return std::exchange(Control->Requests, {}); }

    std::shared_ptr<RequestRecordingControl> Control = std::make_shared<RequestRecordingControl>();
    TZRTCFilesExplorer List;
};

TEST_F(FilesExplorerTest, DrivesThenAFolderWithParentFirstAndTheItemData) {
    Show(QString(), kDrives);
    EXPECT_EQ(Captions(), (QStringList{"System (C:)", "Disc (E:)"}));
    EXPECT_EQ(List.headerItem()->text(2), QStringLiteral("Capacity"));
    EXPECT_EQ(List.headerItem()->text(3), QStringLiteral("Free Space"));
    EXPECT_TRUE(List.isColumnHidden(4));
    const TFileListRow* drive = TZRTCFilesExplorer::RowOf(Item("System (C:)"));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->SubItems[siType], QStringLiteral("Fixed"));
    EXPECT_EQ(drive->SubItems[siFullPath], QStringLiteral("C:\\"));
    EXPECT_EQ(drive->SubItems[siKind], QStringLiteral("drv"));
    EXPECT_EQ(drive->SubItems[siRawFree], QStringLiteral("100000000000"));
    EXPECT_EQ(TZRTCFilesExplorer::RowOf(Item("Disc (E:)"))->SubItems[siType], QStringLiteral("CD/DVD-ROM"));

    // A double click on a drive asks for its root.
    Item("System (C:)")->setSelected(true);
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, List.visualItemRect(Item("System (C:)")).center());
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " list C:\\"});
    EXPECT_EQ(List.Directory(), QStringLiteral("C:\\"));

    Show(QStringLiteral("C:\\Docs\\"), kDocuments);
    EXPECT_EQ(Captions(), (QStringList{"..", "alpha", "Zeta", "A.PDF", "b.txt", "README"}));
    EXPECT_EQ(List.headerItem()->text(2), QStringLiteral("Size"));
    EXPECT_EQ(List.DirectorySize(), 2048 + 10 + 5000000);
    const TFileListRow* file = TZRTCFilesExplorer::RowOf(Item("b.txt"));
    EXPECT_EQ(file->SubItems[siType], QStringLiteral("TXT File"));
    EXPECT_EQ(file->SubItems[siSize], QStringLiteral("2 KB"));
    EXPECT_EQ(file->SubItems[siModified], QStringLiteral("01/03/2026 10:15"));
    EXPECT_EQ(file->SubItems[siAttributes], QStringLiteral("A"));
    EXPECT_EQ(file->SubItems[siFullPath], QStringLiteral("C:\\Docs\\b.txt"));
    EXPECT_EQ(file->SubItems[siRawSize], QStringLiteral("2048"));
    EXPECT_EQ(TZRTCFilesExplorer::RowOf(Item("README"))->SubItems[siAttributes], QStringLiteral("AR"));
    const TFileListRow* folder = TZRTCFilesExplorer::RowOf(Item("alpha"));
    EXPECT_EQ(folder->SubItems[siType], QStringLiteral("File Folder"));
    EXPECT_EQ(folder->SubItems[siKind], QStringLiteral("dir"));
    EXPECT_EQ(TZRTCFilesExplorer::RowOf(Item(".."))->SubItems[siType], QStringLiteral("Up"));
    // Images: folders 1, a name without extension 0, an extension its own key.
    EXPECT_EQ(List.Icons().Keys().mid(0, 3), (QStringList{"*", "File Folder", "Up"}));
    EXPECT_TRUE(List.Icons().Keys().contains(QStringLiteral("TXT")));
    EXPECT_TRUE(List.Icons().Keys().contains(QStringLiteral("*3")));
}

TEST_F(FilesExplorerTest, AnEmptyListingShowsOnlyTheParentAndAShortLineEndsTheWalk) {
    Show(QStringLiteral("C:\\Empty\\"), {});
    EXPECT_EQ(Captions(), QStringList{".."});
    Show(QStringLiteral("C:\\Odd\\"), {QStringLiteral("F|one.txt|20260101000000|32|1"), QStringLiteral("F|short"),
                                        QStringLiteral("F|two.txt|20260101000000|32|1")});
    EXPECT_EQ(Captions(), (QStringList{"..", "one.txt"}));
}

TEST_F(FilesExplorerTest, SortingBySizeKeepsTheClassesInBothDirections) {
    Show(QStringLiteral("C:\\Docs\\"), kDocuments);
    List.ColumnClick(2);
    EXPECT_EQ(Captions(), (QStringList{"..", "alpha", "Zeta", "README", "b.txt", "A.PDF"}));
    List.ColumnClick(2);
    EXPECT_EQ(List.SortDirection(), TZRTCSortDirection::sdDescending);
    EXPECT_EQ(Captions(), (QStringList{"..", "alpha", "Zeta", "A.PDF", "b.txt", "README"}));  // folders all 0
    // By date, both ways, the classes stay.
    List.ColumnClick(3);
    EXPECT_EQ(Captions(), (QStringList{"..", "Zeta", "alpha", "A.PDF", "README", "b.txt"}));
    List.ColumnClick(3);
    EXPECT_EQ(Captions(), (QStringList{"..", "alpha", "Zeta", "b.txt", "README", "A.PDF"}));
}

TEST_F(FilesExplorerTest, AnUnreadableNumberOrDateComesFirstInBothDirections) {
    TFileListRow big = FileRow("C:\\", "big", 900, "20260101000000", 32);
    TFileListRow small = FileRow("C:\\", "small", 1, "20250101000000", 32);
    TFileListRow odd = FileRow("C:\\", "odd", 0, "", 32);
    odd.RawSize.reset();
    const TFileListRow folder = FileRow("C:\\", "dir", 0, "", 16);
    for (const int column : {2, 3}) {
        for (const auto direction : {TZRTCSortDirection::sdAscending, TZRTCSortDirection::sdDescending}) {
            SCOPED_TRACE(column * 10 + int(direction));
            const TFileListOrder order{.SortColumn = column, .SortDirection = direction};
            EXPECT_LT(CompareFiles(odd, small, order), 0);
            EXPECT_LT(CompareFiles(odd, big, order), 0);
            EXPECT_LT(CompareFiles(folder, odd, order), 0);
            EXPECT_LT(CompareFiles(ParentRow(), folder, order), 0);
            EXPECT_EQ(CompareFiles(small, big, order) < 0, direction == TZRTCSortDirection::sdAscending);
        }
    }
    // Texts without case.
    EXPECT_EQ(CompareFiles(FileRow("C:\\", "abc", 0, "", 32), FileRow("C:\\", "ABC", 0, "", 32), {}), 0);
}

TEST_F(FilesExplorerTest, LevelUpFollowsThePcAndMacRules) {
    const struct {
        const char* device;
        const char* directory;
        const char* up;
    } rows[] = {
        {"PC", "C:\\Docs\\Sub\\", "C:\\Docs\\"}, {"PC", "C:\\Docs", "C:\\"}, {"PC", "C:\\", ""},
        {"PC", "C:", ""},  // "C:\" after the separator is added
        {"MAC", "/Users/a/", "/Users/"},         {"MAC", "/Users", "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.directory);
        EXPECT_EQ(LevelUp(QString::fromLatin1(row.directory),
                          QLatin1String(row.device) == QLatin1String("MAC") ? TCKindDevice::MAC : TCKindDevice::PC),
                  QString::fromLatin1(row.up));
    }
    // At a drive root the ".." entry leads to the drives and can be neither renamed nor deleted.
    Show(QStringLiteral("C:\\"), kDocuments);
    QTreeWidgetItem* parent = Item("..");
    EXPECT_TRUE(List.GetFileName(parent).isEmpty());
    parent->setSelected(true);
    List.setCurrentItem(parent);
    List.show();
    QTest::keyClick(&List, Qt::Key_F2);
    EXPECT_EQ(List.viewport()->findChild<QLineEdit*>(), nullptr);
    List.DeleteSelectedFiles();
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " delete []"});
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, List.visualItemRect(parent).center());
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " list "});
    EXPECT_TRUE(List.Directory().isEmpty());
}

TEST_F(FilesExplorerTest, TheLogKeepsItsOddNameAndAddFileAddsOnlyToTheShownFolder) {
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    List.SetLogPath(logs.path() + QLatin1Char('/'));
    List.SetDebugOn(true);
    List.SetLogActive(true);
    Show(QStringLiteral("C:\\Docs\\"), {});
    List.AddFile(QStringLiteral("C:\\Docs\\new.txt"), 2048, QStringLiteral("20260301101500"), 32);
    List.AddFile(QStringLiteral("C:\\Docs\\new.txt"), 2048, QStringLiteral("20260301101500"), 32);
    List.AddFile(QStringLiteral("C:\\Other\\x.txt"), 1, QStringLiteral("20260301101500"), 32);
    List.AddFile(QStringLiteral("C:\\Docs\\Sub"), 0, QStringLiteral("20260301101500"), 16);
    EXPECT_EQ(Captions(), (QStringList{"..", "new.txt", "Sub"}));
    EXPECT_EQ(List.DirectorySize(), 2048);
    EXPECT_EQ(TZRTCFilesExplorer::RowOf(Item("Sub"))->SubItems[siKind], QStringLiteral("dir"));
    // The log is written by its own thread, its file made under a temporary name first: wait for
    // the one file under its own name rather than expect it at once.
    const QRegularExpression logName(QStringLiteral("^ZRTCFEx\\.txt_\\d{8}\\.log$"));
    const auto logFiles = [&] { return QDir(logs.path()).entryList(QDir::Files); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = logFiles();
            return files.size() == 1 && logName.match(files.first()).hasMatch();
        },
        10000))
        << logFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(FilesExplorerTest, MacStaysMac) {
    List.SetDevice(QStringLiteral("MAC"));
    List.SetDevice(QStringLiteral("PC"));
    EXPECT_EQ(List.KindDevice(), TCKindDevice::MAC);
    Show(QStringLiteral("/Users/a/"), kDocuments);
    Item("alpha")->setSelected(true);
    Item("b.txt")->setSelected(true);
    List.DeleteSelectedFiles();
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " deleteOO [./Users/a/alpha,/Users/a/b.txt]"});
}

TEST_F(FilesExplorerTest, RenameDeleteAndCreateAskTheHost) {
    Show(QStringLiteral("C:\\Docs\\"), kDocuments);
    // Nothing selected: every item counts, and the delete list is empty.
    EXPECT_EQ(List.SelectedCount(), 6);
    List.DeleteSelectedFiles();
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " delete []"});

    Item("alpha")->setSelected(true);
    Item("b.txt")->setSelected(true);
    Item("..")->setSelected(true);
    EXPECT_EQ(List.SelectedFiles(), (QStringList{".C:\\Docs\\alpha", "C:\\Docs\\b.txt|2048"}));
    EXPECT_EQ(List.SelectedSize(), 2048);
    List.DeleteSelectedFiles();
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " delete [.C:\\Docs\\alpha,C:\\Docs\\b.txt]"});

    EXPECT_TRUE(List.CreateNewDirectory(QStringLiteral("New")));
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " mkdir C:\\Docs\\New"});

    // F2 with one item selected edits its caption in place; the edit asks for the rename.
    List.clearSelection();
    QTreeWidgetItem* file = Item("b.txt");
    file->setSelected(true);
    List.setCurrentItem(file);
    List.show();
    QTest::keyClick(&List, Qt::Key_F2);
    auto* editor = List.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("c.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor hands its text over through a queued call
    EXPECT_EQ(TakeRequests(), QStringList{kHost + " rename C:\\Docs\\b.txt > C:\\Docs\\c.txt"});
    EXPECT_EQ(List.GetFileName(file), QStringLiteral("C:\\Docs\\c.txt"));
}

TEST_F(FilesExplorerTest, TheHostsReportsUpdateTheItems) {
    Show(QStringLiteral("C:\\Docs\\"), kDocuments);
    std::thread([&] {
        List.RemoveFile(QStringLiteral("C:\\Docs\\b.txt"));
        List.RemoveFile(QStringLiteral("C:\\Other\\README"));
        List.RemoveFiles({QStringLiteral(".C:\\Docs\\alpha"), QString(), QStringLiteral("C:\\Docs\\A.PDF")});
        List.AddDirToFileBrowser(QStringLiteral("C:\\Docs\\Made\\"));
        List.AddDirToFileBrowser(QStringLiteral("C:\\Elsewhere\\Made2"));
    }).join();
    QApplication::processEvents();
    EXPECT_EQ(Captions(), (QStringList{"..", "Zeta", "README", "Made"}));
    EXPECT_EQ(TZRTCFilesExplorer::RowOf(Item("Made"))->SubItems[siFullPath], QStringLiteral("C:\\Docs\\Made\\"));
    EXPECT_TRUE(List.FileIsInActualFolder(QStringLiteral("Zeta")));
    EXPECT_FALSE(List.FileIsInActualFolder(QStringLiteral("..")));
}

// A second removal from another thread waits for the first, which the main thread carries out,
// and goes on as soon as that one has ended: well before the 2 s its wait may last.
TEST_F(FilesExplorerTest, ASecondRemovalGoesOnOnceTheFirstHasEnded) {
    using namespace std::chrono_literals;
    Show(QStringLiteral("C:\\Docs\\"), kDocuments);
    std::atomic<bool> done{false};
    std::chrono::steady_clock::duration took{};
    std::thread remover([&] {
        const auto began = std::chrono::steady_clock::now();
        List.RemoveFile(QStringLiteral("C:\\Docs\\b.txt"));
        List.RemoveFile(QStringLiteral("C:\\Docs\\README"));
        took = std::chrono::steady_clock::now() - began;
        done = true;
    });
    const bool ended = PollUntil([&] { return done.load(); }, [] { QApplication::processEvents(); }, 60s);
    remover.join();
    QApplication::processEvents();
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 2s);
    EXPECT_EQ(Captions(), (QStringList{"..", "alpha", "Zeta", "A.PDF"}));
}

}  // namespace
