// The viewer's recording through the real recorder library: where the file goes, the recording
// time on the replaceable clock, a second start, the automatic start, and frames of another size
// arriving from another thread during a recording.

#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/video_rec_class.h"
#include "tests/support/manual_clock.h"
#include "tests/support/null_desktop_control.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/viewer/picture_probe.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace picture_probe;

namespace {

struct RecorderLoadedControl final : NullDesktopControl {
    bool VideRecorderDLL_Loaded() override { return true; }
};

class ViewerRecordingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QString error;
        ASSERT_TRUE(TVideoRecClass::InitializeWrapper(QFileInfo(QStringLiteral(ZR_VIDEOREC_LIBRARY)).absolutePath(), error))
            << error.toStdString();
    }
    static void TearDownTestSuite() { TVideoRecClass::FinalizeWrapper(); }

    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, Folder.filePath(QStringLiteral("SConf.ini")));
        Viewer->resize(640, 480);
        Viewer->show();
        Viewer->SetDesktopControl(Control);
        Viewer->SetVideoQuality(VQ_Lower);
        Viewer->Connect(QStringLiteral("123456789"), ViewerStatus::Connecting);
    }
    void TearDown() override { Viewer.reset(); }

    QString RecPath() const { return Folder.path() + QStringLiteral("/Rec/"); }

    // A test's clock set by hand; it outlives the viewer, whose watchdog sleeps on it to the end.
    ManualClock& UseClock(const QDateTime& start) { return TestClock.emplace(start); }

    QTemporaryDir Folder;
    std::shared_ptr<RecorderLoadedControl> Control = std::make_shared<RecorderLoadedControl>();
    std::optional<ManualClock> TestClock;
    std::unique_ptr<TZRTCWinViewer> Viewer;
};

TEST_F(ViewerRecordingTest, NothingStartsWithoutAFolderOrTheLibraryAndAStopWithoutARecordingIsEmpty) {
    EXPECT_FALSE(Viewer->StartRecording()) << "no recording folder";
    Viewer->SetRecordingPath(RecPath());
    Viewer->SetDesktopControl(std::make_shared<NullDesktopControl>());
    EXPECT_FALSE(Viewer->StartRecording()) << "the library is not loaded";
    EXPECT_FALSE(Viewer->IsRecording());
    EXPECT_EQ(Viewer->StopRecording(), QString());
    EXPECT_EQ(Viewer->GetRecordingTime(), 0);
    EXPECT_FALSE(QFileInfo::exists(RecPath()));
}

TEST_F(ViewerRecordingTest, ARecordingGoesToTheHostsMonthFolderAndKeepsGoingThroughSizeChanges) {
    ManualClock& clock = UseClock(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)));
    Viewer->SetRecordingPath(RecPath());
    Viewer->SetDesktop(320, 240);
    Viewer->SetFrame(QuadrantFrame(320, 240));
    ASSERT_TRUE(Viewer->StartRecording());
    EXPECT_TRUE(Viewer->IsRecording());
    EXPECT_TRUE(Viewer->StartRecording()) << "a second start keeps the recording";
    EXPECT_TRUE(Viewer->IsRecording());

    clock.advance(std::chrono::milliseconds(2900));
    EXPECT_EQ(Viewer->GetRecordingTime(), 2);

    // The host changes its resolution while frames keep coming from the delivering thread.
    std::thread frames([&] {
        for (int i = 0; i < 40; ++i) {
            const int width = (i % 3 == 0) ? 320 : (i % 3 == 1) ? 1024 : 99;
            const int height = (i % 3 == 0) ? 240 : (i % 3 == 1) ? 768 : 77;
            Viewer->SetFrame(QuadrantFrame(width, height));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    frames.join();

    const QString folder = RecPath() + QStringLiteral("123456789/2026-03/");
    EXPECT_EQ(Viewer->StopRecording(), folder);
    EXPECT_FALSE(Viewer->IsRecording());
    EXPECT_EQ(Viewer->GetRecordingTime(), 0);
    const QFileInfo file(folder + QStringLiteral("07-14_05_09.wmv"));
    EXPECT_TRUE(file.exists());
    EXPECT_GT(file.size(), 1000);
    EXPECT_EQ(Viewer->StopRecording(), QString()) << "already stopped";
}

TEST_F(ViewerRecordingTest, TheAutomaticStartWaitsForAKnownHostSizeAndHappensOnce) {
    UseClock(QDateTime(QDate(2026, 3, 7), QTime(9, 1, 2)));
    Viewer->SetRecordingPath(RecPath());
    int asked = 0;
    TWinViewerEvents events;
    events.OnAutoStartRecording = [&](IWinViewer* Sender, bool&) {
        EXPECT_EQ(Sender, Viewer.get());
        ++asked;
    };
    Viewer->SetEvents(events);
    Viewer->SetAutoStartRecording(true);

    Viewer->SetFrame(QuadrantFrame(200, 100));
    EXPECT_FALSE(Viewer->IsRecording()) << "the host's size is not known yet";
    EXPECT_TRUE(Viewer->AutoStartRecording());
    EXPECT_EQ(asked, 0);

    Viewer->SetDesktop(200, 100);
    Viewer->SetFrame(QuadrantFrame(200, 100));
    EXPECT_TRUE(Viewer->IsRecording());
    EXPECT_FALSE(Viewer->AutoStartRecording());
    Viewer->SetFrame(QuadrantFrame(200, 100));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Viewer->StopRecording(), RecPath() + QStringLiteral("123456789/2026-03/"));
    EXPECT_TRUE(QFileInfo::exists(RecPath() + QStringLiteral("123456789/2026-03/07-09_01_02.wmv")));
}

TEST_F(ViewerRecordingTest, TheQualityChoosesTheNextRecordingsRateAndBitRate) {
    for (TZRTCVideoQualty quality : {VQ_Lower, VQ_Medium, VQ_Ultra}) {
        Viewer->SetVideoQuality(quality);
        const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(quality);
        EXPECT_EQ(Viewer->SettedFPS(), preset.MaxFramerate);
        EXPECT_EQ(Viewer->SettedBitrate(), preset.MaxBitRate);
    }
}

TEST_F(ViewerRecordingTest, DestroyingTheViewerWhileRecordingFinishesTheFile) {
    UseClock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    Viewer->SetRecordingPath(RecPath());
    Viewer->SetDesktop(160, 120);
    Viewer->SetFrame(QuadrantFrame(160, 120));
    ASSERT_TRUE(Viewer->StartRecording());
    Viewer->SetFrame(QuadrantFrame(160, 120));
    Viewer.reset();
    const QFileInfo file(RecPath() + QStringLiteral("123456789/2026-12/31-23_59_58.wmv"));
    EXPECT_TRUE(file.exists());
    EXPECT_GT(file.size(), 0);
}

}  // namespace
