#include "ui/viewer/zrtc_win_viewer.h"

#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/null_desktop_control.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/viewer/picture_probe.h"
#include "ui/viewer/files_explorer_control.h"
#include "ui/viewer/frame_image.h"
#include "ui/viewer/paint_panel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace picture_probe;
using dialog_test::waitPumping;

namespace {

class WinViewerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(NoSettings.isValid()); }
    std::unique_ptr<TZRTCWinViewer> MakeViewer(QSize Size, bool WithPanel = true) {
        auto viewer = std::make_unique<TZRTCWinViewer>(nullptr, WithPanel, NoSettings.filePath(QStringLiteral("SConf.ini")));
        viewer->resize(Size);
        viewer->show();  // a hidden widget is told of its new size only when shown
        return viewer;
    }
    // The first frame of a host of the given size, given from another thread as the session
    // component does; returns once the viewer has fitted its panel on the main thread.
    static void FirstFrameFromAnotherThread(TZRTCWinViewer& Viewer, QSize Host) {
        std::thread([&] {
            EXPECT_TRUE(Viewer.SetDesktop(Host.width(), Host.height()));
            Viewer.SetFrame(QuadrantFrame(Host.width(), Host.height()));
        }).join();
        // Everything the thread queued for the main thread is waiting now: run it.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(waitPumping([&] { return Viewer.DesktopHostWidth() == Host.width(); }));
    }

    QTemporaryDir NoSettings;
};

struct ViewerFitCase {
    const char* Name;
    QSize Viewer;
    QSize Host;
    bool Lock1To1;
    QRect Expected;
};

TEST_F(WinViewerTest, TheFirstFrameFitsThePanelToTheHostsDesktop) {
    const ViewerFitCase cases[] = {
        {"1920x1080 in 1200x1000", {1200, 1000}, {1920, 1080}, false, {0, 162, 1200, 675}},
        {"1920x1080 in 1000x1000", {1000, 1000}, {1920, 1080}, false, {0, 219, 1000, 562}},
        {"1280x720 at 1:1 at most", {1920, 1080}, {1280, 720}, true, {320, 180, 1280, 720}},
        {"1280x720 enlarged", {1920, 1080}, {1280, 720}, false, {0, 0, 1920, 1080}},
    };
    for (const ViewerFitCase& c : cases) {
        auto viewer = MakeViewer(c.Viewer);
        viewer->SetLock1To1MAX(c.Lock1To1);
        viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
        EXPECT_EQ(viewer->Panel()->geometry(), QRect(QPoint(0, 0), c.Viewer)) << c.Name;
        FirstFrameFromAnotherThread(*viewer, c.Host);
        EXPECT_EQ(viewer->Status(), ViewerStatus::Connected) << c.Name;
        EXPECT_EQ(viewer->Panel()->geometry(), c.Expected) << c.Name;
    }
}

TEST_F(WinViewerTest, ResizingTheViewerRefitsThePanel) {
    auto viewer = MakeViewer({1920, 1080});
    viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
    FirstFrameFromAnotherThread(*viewer, {1920, 1080});
    viewer->resize(1200, 1000);
    EXPECT_EQ(viewer->Panel()->geometry(), QRect(0, 162, 1200, 675));
    viewer->SetLock1To1MAX(true);
    viewer->resize(2400, 2000);
    EXPECT_EQ(viewer->Panel()->geometry(), QRect(240, 460, 1920, 1080));
}

TEST_F(WinViewerTest, AFirstFrameWhileReconnectingConnectsAndStartsTheConnectedTime) {
    auto viewer = MakeViewer({960, 540});
    viewer->Connect(QStringLiteral("123456789"), ViewerStatus::TryToReconnect);
    EXPECT_FALSE(viewer->Session()._TimeOfConnection.IsRunning());
    FirstFrameFromAnotherThread(*viewer, {1920, 1080});
    EXPECT_EQ(viewer->Status(), ViewerStatus::Connected);
    EXPECT_TRUE(viewer->Session().ConnectedToHost);
    EXPECT_TRUE(viewer->Session()._TimeOfConnection.IsRunning());
    EXPECT_EQ(viewer->Panel()->geometry(), QRect(0, 0, 960, 540));
    EXPECT_EQ(viewer->getImage().size(), QSize(1920, 1080));
    // Further frames only hand the picture on.
    viewer->SetFrame(QuadrantFrame(1920, 1080).mirrored(true, true));
    EXPECT_EQ(viewer->getImage().pixelColor(0, 0), kBottomRight);
}

TEST_F(WinViewerTest, AFrameWhileInactiveChangesNothing) {
    auto viewer = MakeViewer({960, 540});
    viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
    viewer->SetDesktop(1920, 1080);
    viewer->SetActive(false);
    viewer->SetFrame(QuadrantFrame(1920, 1080));
    EXPECT_EQ(viewer->Status(), ViewerStatus::Connecting);
    EXPECT_TRUE(viewer->getImage().isNull());
    EXPECT_FALSE(viewer->Session()._TimeOfConnection.IsRunning());
}

TEST_F(WinViewerTest, SetDesktopOffTheMainThreadReturnsAtOnceAndAppliesLater) {
    auto viewer = MakeViewer({800, 600});
    bool answer = false;
    std::thread([&] { answer = viewer->SetDesktop(1280, 720); }).join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(viewer->DesktopHostWidth(), 0);
    ASSERT_TRUE(waitPumping([&] { return viewer->DesktopHostWidth() == 1280; }));
    EXPECT_EQ(viewer->DesktopHostHeight(), 720);
}

TEST_F(WinViewerTest, AViewerWithoutAPanelReadsUnknownAndNoDesktop) {
    auto viewer = MakeViewer({800, 600}, false);
    EXPECT_EQ(viewer->Status(), ViewerStatus::Unknow);
    viewer->SetStatus(ViewerStatus::Connected);
    EXPECT_EQ(viewer->Status(), ViewerStatus::Unknow);
    EXPECT_EQ(viewer->DesktopHostWidth(), 0);
    EXPECT_EQ(viewer->DesktopHostHeight(), 0);
    EXPECT_FALSE(viewer->SetDesktop(1920, 1080));
    viewer->SetFrame(QuadrantFrame(64, 32));
    EXPECT_TRUE(viewer->getImage().isNull());
    EXPECT_EQ(viewer->GetMouseCoord(), QPoint(0, 0));
    EXPECT_EQ(viewer->FPS(), 0);
}

TEST_F(WinViewerTest, RemoteDesktopVisibilityMovesTheStatusOnlyWhenItDiffers) {
    auto viewer = MakeViewer({800, 600});
    viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connected);
    viewer->SetisRDPGUI(false);
    EXPECT_EQ(viewer->Status(), ViewerStatus::RDPMinimized);
    int changes = 0;
    viewer->SetEvents({.OnShowMessage = [&](QString&) { ++changes; }});
    viewer->SetisRDPGUI(false);
    EXPECT_EQ(viewer->Status(), ViewerStatus::RDPMinimized);
    viewer->SetisRDPGUI(true);
    EXPECT_EQ(viewer->Status(), ViewerStatus::Connected);
}

TEST_F(WinViewerTest, CapsLockMarksAChangeOnlyWhenTheValueDiffers) {
    auto viewer = MakeViewer({100, 100});
    viewer->SetCapsLockActive(false);
    EXPECT_FALSE(viewer->StatusCapsLockChanged());
    viewer->SetCapsLockActive(true);
    EXPECT_TRUE(viewer->StatusCapsLockChanged());
}

TEST_F(WinViewerTest, TheAttemptTextsNameTheFirstThreeAttempts) {
    auto viewer = MakeViewer({100, 100});
    const std::pair<int, const char*> cases[] = {{1, "First attempt"}, {2, "Second attempt"}, {3, "Third attempt"},
                                                 {4, "Attempt in progress"}, {0, "Attempt in progress"}};
    for (const auto& [number, text] : cases) {
        viewer->setAttemptMSG(number);
        EXPECT_EQ(viewer->Panel()->AttemptMSG(), QString::fromLatin1(text)) << number;
    }
}

TEST_F(WinViewerTest, TheLogIsMadeOnceAndKeepsCountingAcrossSwitching) {
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    {
        auto viewer = MakeViewer({100, 100});
        viewer->SetLogPath(logs.path() + QLatin1Char('/'));
        viewer->SetLogActive(true);
        viewer->WriteLog(QStringLiteral("[Test] one"), false, true);
        viewer->WriteLog(QStringLiteral("[Test] dropped without debug"), false, false);
        viewer->SetLogActive(false);
        viewer->WriteLog(QStringLiteral("[Test] dropped while off"), true, true);
        viewer->SetLogActive(true);
        viewer->WriteLog(QStringLiteral("[Test] two"), true, false);
    }
    ASSERT_TRUE(waitPumping([&] {
        return !QDir(logs.path()).entryList({QStringLiteral("ZRTC_WView_*.log")}).isEmpty();
    }));
    const QStringList files = QDir(logs.path()).entryList({QStringLiteral("ZRTC_WView_*.log")});
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(logs.path()).filePath(files.first()));
    QString text;
    ASSERT_TRUE(waitPumping([&] {
        file.open(QIODevice::ReadOnly);
        text = QString::fromUtf8(file.readAll());
        file.close();
        return text.contains(QStringLiteral("two"));
    }));
    EXPECT_TRUE(text.contains(QStringLiteral("[1] "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[2] "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dropped"))) << text.toStdString();
}

struct RecordingExplorer final : IFilesExplorerControl {
    QStringList Calls;
    void UpdateFileList(const QString& Directory, const QStringList& Entries) override {
        Calls << QStringLiteral("Update ") + Directory + QLatin1Char(':') + Entries.join(QLatin1Char(','));
    }
    void RemoveFiles(const QStringList& Names) override { Calls << QStringLiteral("Remove ") + Names.join(QLatin1Char(',')); }
    void RemoveFile(const QString& Name) override { Calls << QStringLiteral("RemoveOne ") + Name; }
    void AddDirToFileBrowser(const QString& Directory) override { Calls << QStringLiteral("AddDir ") + Directory; }
};

TEST_F(WinViewerTest, FileListsReachTheFileListControlOnlyWhenThereIsOne) {
    auto viewer = MakeViewer({100, 100});
    const QStringList listing{QStringLiteral("C:\\Users\\"), QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    viewer->SetFileList(listing);
    EXPECT_TRUE(viewer->FileList().isEmpty());
    RecordingExplorer explorer;
    viewer->SetFileExplorer(&explorer);
    viewer->SetFileList(listing);
    viewer->SetFileList({});
    viewer->RemovedFiles({QStringLiteral("a.txt")});
    viewer->RemovedFile(QStringLiteral("b.txt"));
    viewer->AddDirectoryToFileBrowser(QStringLiteral("New"));
    EXPECT_EQ(viewer->FileList(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(explorer.Calls, (QStringList{QStringLiteral("Update C:\\Users\\:a.txt,b.txt"), QStringLiteral("Remove a.txt"),
                                           QStringLiteral("RemoveOne b.txt"), QStringLiteral("AddDir New")}));
}

struct RecordingDesktopControl final : NullDesktopControl {
    QStringList Calls;
    bool SendLogonInfoStatusMessage(const QString& idPeer, const QString& Value) override {
        Calls << idPeer + QStringLiteral(" logon ") + Value;
        return true;
    }
    bool SendSimulateInput(const QString& idPeer, const QString& value, const QString&) override {
        Calls << idPeer + QStringLiteral(" input ") + value;
        return true;
    }
};

TEST_F(WinViewerTest, HostMessagesGoThroughTheSessionComponentWhileItLives) {
    auto viewer = MakeViewer({100, 100});
    viewer->SetIdRemoteHost(QStringLiteral("123456789"));
    EXPECT_FALSE(viewer->SendLogonInfoStatusMessage(QStringLiteral("1")));
    auto control = std::make_shared<RecordingDesktopControl>();
    viewer->SetDesktopControl(control);
    EXPECT_TRUE(viewer->SendLogonInfoStatusMessage(QStringLiteral("1")));
    EXPECT_TRUE(viewer->SendSimulateInput(QStringLiteral("abc")));
    EXPECT_EQ(control->Calls, (QStringList{QStringLiteral("123456789 logon 1"), QStringLiteral("123456789 input abc")}));
    control.reset();  // held weakly: gone with its owner
    EXPECT_FALSE(viewer->SendSimulateInput(QStringLiteral("abc")));
}

// --- Frames through the real-time client -------------------------------------------------------

class ViewerFramesTest : public FakeRtcClientFixture {};

// The session component's frame path, as it will take frames: on the library's thread, the new
// size first (queued to the main thread), then one copy of the peer's buffer under its lock.
TEST_F(ViewerFramesTest, FramesOfChangingSizeFromTheLibrarysThreadArePaintedSafely) {
    QTemporaryDir noSettings;
    TZRTCWinViewer viewer(nullptr, true, noSettings.filePath(QStringLiteral("SConf.ini")));
    viewer.resize(640, 400);
    viewer.show();
    viewer.Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
    const auto peer = AddPeer(QStringLiteral("123456789"));
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnRenderFrame = [&](TWebRtcClientVcl*, bool, bool, int32_t, const QString&, int32_t width, int32_t height) {
            viewer.SetDesktop(width, height);
            viewer.SetFrame(peer->RemoteFrame());
        };
    });
    const rtc_handle track = Rtc->VideoTrackOfStream(Rtc->DeliverRemoteStream(peer->GetPc()));

    const QSize sizes[] = {{320, 200}, {1280, 720}, {64, 48}, {1920, 1080}, {800, 600}};
    std::atomic<bool> done{false};
    std::thread library([&] {
        for (int round = 0; round < 10; ++round)
            for (const QSize size : sizes) {
                const QImage frame = QuadrantFrame(size.width(), size.height());
                for (int repeat = 0; repeat < 3; ++repeat)
                    Rtc->DeliverFrame(track, frame.constBits(), size.width(), size.height());
            }
        done = true;
    });
    // The main thread paints meanwhile, as the window would.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    library.join();
    ASSERT_TRUE(waitPumping([&] { return viewer.DesktopHostWidth() == 800; }));
    // A size change applied late drops what came before it; the host's next frame is shown.
    const QImage last = QuadrantFrame(800, 600);
    std::thread([&] { Rtc->DeliverFrame(track, last.constBits(), 800, 600); }).join();
    ASSERT_TRUE(waitPumping([&] { return viewer.getImage().width() == 800; }));
    EXPECT_EQ(viewer.Status(), ViewerStatus::Connected);
    EXPECT_EQ(viewer.Panel()->geometry(), QRect(53, 0, 533, 400));
    const QImage picture = Grab(*viewer.Panel());
    EXPECT_EQ(picture.pixelColor(100, 100), kTopLeft);
    EXPECT_EQ(picture.pixelColor(400, 300), kBottomRight);
    Client->EditEvents([](TWebRtcClientEvents& events) { events.OnRenderFrame = nullptr; });
}

TEST_F(ViewerFramesTest, ADropFolderReachesTheOwnerOnlyOverAConnectedPeerAndNotViewOnly) {
    QTemporaryDir noSettings;
    TZRTCWinViewer viewer(nullptr, true, noSettings.filePath(QStringLiteral("SConf.ini")));
    QStringList trapped;
    viewer.SetEvents({.OnMouseTrap = [&](const QString& path) { trapped << path; }});
    viewer.SendPathToForm(QStringLiteral("no peer"));
    const auto peer = AddPeer(QStringLiteral("123456789"));
    viewer.SetPeer(peer);
    viewer.SendPathToForm(QStringLiteral("peer not connected"));
    peer->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
    viewer.SetOnlyViewing(true);
    viewer.SendPathToForm(QStringLiteral("view only"));
    viewer.SetOnlyViewing(false);
    viewer.SendPathToForm(QStringLiteral("C:\\Drop\\"));
    EXPECT_EQ(trapped, QStringList{QStringLiteral("C:\\Drop\\")});
    viewer.SetActiveMonitor(2);
    EXPECT_EQ(peer->Info().ActiveMonitor, 2);
    viewer.SetPeer(nullptr);
}

}  // namespace
