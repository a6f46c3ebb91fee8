// Local files dragged into the desktop viewer (offscreen): onto the host's file list in the side
// panel they go into the folder under the drop or the folder shown; onto the host's screen they
// wait for the host's answer to "|MouseTrap|", the folder under the drop. The side panel, shown
// from the view menu, asks the host for its top level, and the host's listing reaches it through
// the viewer.

#include "apps/desktopviewer/remote_file_drop_list.h"
#include "apps/desktopviewer/viewer_main_window.h"
#include "apps/desktopviewer/viewer_screen_drops.h"
#include "tests/support/null_desktop_control.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kHost = QStringLiteral("222222222");

class ListRequests final : public NullDesktopControl {
public:
    QStringList Requests;
    void GetFileList(const QString& id, const QString& folder) override { Requests << id + " list " + folder; }
};

// What a drag carries.
enum class Carried { LocalFile, MissingFile, RemoteUrl, Text };

class ViewerFileDrops : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Local.isValid());
        LocalFile = Local.filePath(QStringLiteral("report 71.txt"));
        QFile file(LocalFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("local");
    }
    std::unique_ptr<QMimeData> Drag(Carried carried) const {
        auto data = std::make_unique<QMimeData>();
        switch (carried) {
            case Carried::LocalFile: data->setUrls({QUrl::fromLocalFile(LocalFile)}); break;
            case Carried::MissingFile: data->setUrls({QUrl::fromLocalFile(Local.filePath(QStringLiteral("gone")))}); break;
            case Carried::RemoteUrl: data->setUrls({QUrl(QStringLiteral("https://example.invalid/a.txt"))}); break;
            case Carried::Text: data->setText(LocalFile); break;
        }
        return data;
    }
    // Drags onto `target` at `at` and drops there, as a drag does; whether the drop was taken.
    static bool Drop(QWidget& target, QPoint at, const QMimeData& data) {
        Enter(target, at, data);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(&target, &drop);
        return drop.isAccepted();
    }
    static bool Enter(QWidget& target, QPoint at, const QMimeData& data) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&target, &enter);
        return enter.isAccepted();
    }

    QTemporaryDir Local;
    QString LocalFile;
};

// --- The host's file list ------------------------------------------------------------------------

class RemoteFileListDrops : public ViewerFileDrops {
protected:
    void SetUp() override {
        ViewerFileDrops::SetUp();
        List.SetIdHost(kHost);
        List.SetOnFilesDropped([this](const QStringList& files, const QString& folder) {
            Dropped << folder + QStringLiteral(" <- ") + files.join(QLatin1Char(','));
        });
        List.resize(400, 300);
        List.show();
    }
    void Show(const QString& folder, const QStringList& lines) {
        std::thread([&] { List.UpdateFileList(folder, lines); }).join();  // as the host's answer comes
        for (int i = 0; i < 500 && List.Directory() != folder; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QPoint At(const QString& caption) {
        const QList<QTreeWidgetItem*> found = List.findItems(caption, Qt::MatchExactly, 0);
        return found.isEmpty() ? QPoint(-1, -1) : List.visualItemRect(found.first()).center();
    }
    QPoint Below() const { return {10, List.viewport()->height() - 5}; }

    RemoteFileDropList List;
    QStringList Dropped;
};

TEST_F(RemoteFileListDrops, LocalFilesGoIntoTheFolderUnderTheDropOrTheFolderShown) {
    const QString shown = QStringLiteral("C:\\Users\\u\\");
    Show(shown, {QStringLiteral("F|docs|20260101000000|16|0"), QStringLiteral("F|a.txt|20260101000000|32|5")});
    ASSERT_EQ(List.Directory(), shown);
    const struct {
        const char* name;
        std::function<QPoint()> at;
        Carried carried;
        QString folder;  // empty: refused
    } cases[] = {
        {"on a folder", [&] { return At(QStringLiteral("docs")); }, Carried::LocalFile, QStringLiteral("C:\\Users\\u\\docs")},
        {"on a file", [&] { return At(QStringLiteral("a.txt")); }, Carried::LocalFile, shown},
        {"below the rows", [&] { return Below(); }, Carried::LocalFile, shown},
        {"a file that is gone", [&] { return Below(); }, Carried::MissingFile, {}},
        {"a remote address", [&] { return Below(); }, Carried::RemoteUrl, {}},
        {"plain text", [&] { return Below(); }, Carried::Text, {}},
    };
    for (const auto& c : cases) {
        Dropped.clear();
        const auto data = Drag(c.carried);
        const QPoint at = c.at();
        EXPECT_EQ(Enter(*List.viewport(), at, *data), !c.folder.isEmpty()) << c.name;
        EXPECT_EQ(Drop(*List.viewport(), at, *data), !c.folder.isEmpty()) << c.name;
        const QStringList wanted =
            c.folder.isEmpty() ? QStringList() : QStringList{c.folder + QStringLiteral(" <- ") + LocalFile};
        EXPECT_EQ(Dropped, wanted) << c.name;
    }
}

// Each listing of the host is told to the owner on the main thread, whichever thread brought it,
// and "Download" hands the owner the selection as the engine fetches it.
TEST_F(RemoteFileListDrops, ListingsReachTheOwnerAndDownloadHandsOverTheSelection) {
    QStringList listings;
    QList<QStringList> fetches;
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    List.SetOnListing([&](const QString& folder, const QStringList& entries) {
        EXPECT_EQ(QThread::currentThreadId(), mainThread);
        listings << folder + QLatin1Char(':') + entries.join(QLatin1Char(';'));
    });
    List.SetOnFetch([&](const QStringList& entries) { fetches << entries; });
    const QString shown = QStringLiteral("C:\\Users\\u\\");
    Show(shown, {QStringLiteral("F|docs|20260101000000|16|0"), QStringLiteral("F|a.txt|20260101000000|32|5")});
    for (int i = 0; i < 500 && listings.isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(listings, QStringList{shown + QStringLiteral(":F|docs|20260101000000|16|0;F|a.txt|20260101000000|32|5")});

    QAction* download = List.findChild<QAction*>(QStringLiteral("MenuDownload"));
    ASSERT_NE(download, nullptr);
    ASSERT_TRUE(List.actions().contains(download));  // the list's context menu
    download->trigger();
    EXPECT_TRUE(fetches.isEmpty());  // nothing selected
    for (const QString& caption : {QStringLiteral("docs"), QStringLiteral("a.txt")})
        List.findItems(caption, Qt::MatchExactly, 0).first()->setSelected(true);
    download->trigger();
    ASSERT_EQ(fetches.size(), 1);
    QStringList fetched = fetches.first();
    fetched.sort();
    EXPECT_EQ(fetched, (QStringList{QStringLiteral(".C:\\Users\\u\\docs"), QStringLiteral("C:\\Users\\u\\a.txt|5")}));
}

TEST_F(RemoteFileListDrops, TheHostsDriveListTakesNoFiles) {
    Show(QString(), {QStringLiteral("D|C:|500000000000|100000000000|3|System (C:)")});
    const auto data = Drag(Carried::LocalFile);
    EXPECT_FALSE(Drop(*List.viewport(), At(QStringLiteral("System (C:)")), *data));
    EXPECT_FALSE(Drop(*List.viewport(), Below(), *data));
    EXPECT_TRUE(Dropped.isEmpty());
}

// --- The host's screen ---------------------------------------------------------------------------

class ScreenDrops : public ViewerFileDrops {
protected:
    void SetUp() override {
        ViewerFileDrops::SetUp();
        Panel.resize(640, 480);
        Drops = new ViewerScreenDrops(
            Panel, ViewerScreenDropsParts{.hostPositionOf = [this](QPointF at) -> std::optional<QPoint> {
                                              if (!Fitted)
                                                  return std::nullopt;
                                              return QPoint(int(at.x()) * 2, int(at.y()) * 2);  // half size
                                          },
                                          .askDropFolder = [this](QPoint host) { Asked << host; },
                                          .transfer =
                                              [this](const QStringList& files, const QString& folder) {
                                                  Sent << folder + QStringLiteral(" <- ") + files.join(QLatin1Char(','));
                                              },
                                          .after =
                                              [this](int ms, std::function<void()> expire) {
                                                  EXPECT_EQ(ms, ViewerScreenDrops::kAnswerWaitMs);
                                                  Expiries.push_back(std::move(expire));
                                              },
                                          .unanswered = [this](const QStringList& files) { NotSent << files; }});
    }

    QWidget Panel;
    ViewerScreenDrops* Drops = nullptr;  // owned by the panel
    bool Fitted = true;
    QList<QPoint> Asked;
    QStringList Sent;
    std::vector<std::function<void()>> Expiries;  // the waits' timers, run by hand
    QList<QStringList> NotSent;
};

TEST_F(ScreenDrops, FilesWaitForTheFolderUnderTheDropAndGoThereOnce) {
    const auto data = Drag(Carried::LocalFile);
    EXPECT_TRUE(Enter(Panel, {100, 50}, *data));
    ASSERT_TRUE(Drop(Panel, {100, 50}, *data));
    EXPECT_EQ(Asked, QList<QPoint>{QPoint(200, 100)});
    EXPECT_TRUE(Sent.isEmpty());  // until the host answers

    Drops->DropFolderArrived(QStringLiteral("/home/u/Desktop/"));
    EXPECT_EQ(Sent, QStringList{QStringLiteral("/home/u/Desktop/ <- ") + LocalFile});
    Drops->DropFolderArrived(QStringLiteral("/tmp/"));  // a second answer: nothing waits
    EXPECT_EQ(Sent.size(), 1);
}

TEST_F(ScreenDrops, NothingWaitsForAnEmptyAnswerOrWithoutFilesOrPicture) {
    const auto data = Drag(Carried::LocalFile);
    ASSERT_TRUE(Drop(Panel, {10, 10}, *data));
    Drops->DropFolderArrived(QString());  // the host found no folder there
    EXPECT_TRUE(Sent.isEmpty());
    EXPECT_FALSE(Drops->Waiting().isEmpty());  // the files still wait for an answer

    for (Carried carried : {Carried::MissingFile, Carried::RemoteUrl, Carried::Text})
        EXPECT_FALSE(Drop(Panel, {10, 10}, *Drag(carried)));
    Fitted = false;
    EXPECT_FALSE(Enter(Panel, {10, 10}, *data));
    EXPECT_FALSE(Drop(Panel, {10, 10}, *data));
    EXPECT_EQ(Asked.size(), 1);  // only the first drop asked the host
}

// A host that never names the folder under the drop: the files stop waiting at the drop's limit
// and the user hears of it once; a drop answered, or replaced by a later one, is not told of.
TEST_F(ScreenDrops, AnUnansweredDropEndsAtItsLimitWithAMessage) {
    const auto data = Drag(Carried::LocalFile);
    ASSERT_TRUE(Drop(Panel, {10, 10}, *data));
    ASSERT_TRUE(Drop(Panel, {20, 20}, *data));  // replaces the first
    ASSERT_EQ(Expiries.size(), 2u);
    Expiries[0]();
    EXPECT_TRUE(NotSent.isEmpty()) << "the first drop's limit is not the waiting files'";
    Expiries[1]();
    EXPECT_EQ(NotSent, QList<QStringList>{QStringList{LocalFile}});
    EXPECT_TRUE(Drops->Waiting().isEmpty());
    Drops->DropFolderArrived(QStringLiteral("/home/u/Desktop/"));  // too late: nothing goes
    EXPECT_TRUE(Sent.isEmpty());

    ASSERT_TRUE(Drop(Panel, {30, 30}, *data));
    Drops->DropFolderArrived(QStringLiteral("/home/u/Desktop/"));
    Expiries.back()();
    EXPECT_EQ(Sent.size(), 1);
    EXPECT_EQ(NotSent.size(), 1) << "an answered drop is not reported unanswered";
}

// --- The window's side panel ---------------------------------------------------------------------

TEST(ViewerFilePanel, ShownFromTheViewMenuItAsksTheHostAndShowsItsAnswer) {
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    auto viewer = std::make_shared<TZRTCWinViewer>(nullptr, true, settings.filePath(QStringLiteral("SConf.ini")));
    ViewerMainWindow window(viewer);
    auto control = std::make_shared<ListRequests>();
    RemoteFileDropList& list = window.FileList();
    list.SetIdHost(kHost);
    list.SetDesktopControl(control);
    viewer->SetFileExplorer(&list);
    window.show();
    EXPECT_FALSE(window.FilePanel().isVisible());

    QAction* files = window.findChild<QAction*>(QStringLiteral("MenuFiles"));
    ASSERT_NE(files, nullptr);
    files->trigger();
    for (int i = 0; i < 500 && control->Requests.isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(window.FilePanel().isVisible());
    EXPECT_EQ(control->Requests, QStringList{kHost + QStringLiteral(" list ")});

    // The host's listing as the session component passes it to the viewer: the folder first.
    viewer->SetFileList({QStringLiteral("/srv/"), QStringLiteral("F|share|20260101000000|16|0")});
    for (int i = 0; i < 500 && list.findItems(QStringLiteral("share"), Qt::MatchExactly, 0).isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(list.Directory(), QStringLiteral("/srv/"));
    EXPECT_FALSE(list.findItems(QStringLiteral("share"), Qt::MatchExactly, 0).isEmpty());
    viewer->SetFileExplorer(nullptr);
}

}  // namespace
