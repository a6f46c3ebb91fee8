#include "ui/viewer/paint_panel.h"

#include "tests/ui/dialog_test_support.h"
#include "tests/ui/viewer/picture_probe.h"
#include "tests/ui/viewer/recording_win_viewer.h"
#include "ui/viewer/privacy_indicator.h"
#include "ui/viewer/status_screens.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace picture_probe;

namespace {

constexpr TColor kWhite = 0x00FFFFFF;

class PaintPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoSettings.isValid());
        Panel = std::make_unique<TFD2DPaintPanel>(nullptr, &Viewer, NoSettings.filePath(QStringLiteral("SConf.ini")));
        TZRTC2D2Canvas_Options options;
        options.BackGroundColor = kWhite;
        Panel->SetOptions(options);
    }
    // A panel of the given size showing one frame of the host's size, painted once.
    void ShowFrame(QSize PanelSize, QSize Host) {
        Panel->resize(PanelSize);
        Panel->SetStatus(ViewerStatus::Connected);
        ASSERT_TRUE(Panel->SetDesktop(Host.width(), Host.height()));
        Panel->UpdatePanel();  // as the viewer does on a new size
        Panel->SetFrame(QuadrantFrame(Host.width(), Host.height()));
        Grab(*Panel);  // the first paint fits the panel
    }
    void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::NoButton) {
        QMouseEvent event(Type, QPointF(At), QPointF(At), Button, Button, Qt::NoModifier);
        QApplication::sendEvent(Panel.get(), &event);
    }

    QTemporaryDir NoSettings;
    RecordingWinViewer Viewer;
    std::unique_ptr<TFD2DPaintPanel> Panel;
};

TEST_F(PaintPanelTest, AFrameIsPaintedScaledIntoThePanel) {
    ShowFrame({960, 540}, {1920, 1080});
    const QImage picture = Grab(*Panel);
    EXPECT_EQ(picture.pixelColor(240, 135), kTopLeft);
    EXPECT_EQ(picture.pixelColor(720, 135), kTopRight);
    EXPECT_EQ(picture.pixelColor(240, 405), kBottomLeft);
    EXPECT_EQ(picture.pixelColor(720, 405), kBottomRight);
    EXPECT_EQ(picture.pixelColor(959, 539), kBottomRight);  // the whole panel is covered
    EXPECT_TRUE(dialog_test::grabToPng(Panel.get(), QStringLiteral("viewer_panel_frame.png")));
}

TEST_F(PaintPanelTest, AroundAPictureThatDoesNotFillThePanelTheBackgroundShows) {
    ShowFrame({1000, 1000}, {1920, 1080});
    for (int paint = 0; paint < 2; ++paint) {  // the first paint fits, the second is a plain one
        Panel->SetFrame(QuadrantFrame(1920, 1080));
        const QImage picture = Grab(*Panel);
        EXPECT_EQ(picture.pixelColor(500, 100), QColor(Qt::white)) << paint;
        EXPECT_EQ(picture.pixelColor(500, 900), QColor(Qt::white)) << paint;
        EXPECT_EQ(picture.pixelColor(250, 300), kTopLeft) << paint;
        EXPECT_EQ(picture.pixelColor(750, 700), kBottomRight) << paint;
    }
}

TEST_F(PaintPanelTest, AFrameOfAnotherSizeThanTheDesktopIsScaledNotOverRead) {
    ShowFrame({400, 300}, {800, 600});
    // The host already sends a smaller picture while the panel still holds the old size.
    Panel->SetFrame(QuadrantFrame(80, 60));
    const QImage picture = Grab(*Panel);
    EXPECT_EQ(picture.pixelColor(100, 75), kTopLeft);
    EXPECT_EQ(picture.pixelColor(300, 225), kBottomRight);
}

TEST_F(PaintPanelTest, AClickIsForwardedInDesktopPixelsAndMovesOnlyWhenThePositionChanges) {
    ShowFrame({960, 540}, {1920, 1080});
    EXPECT_DOUBLE_EQ(Panel->View().Zoom, 0.5);
    EXPECT_EQ(Panel->View().Pan, QPoint(0, 0));
    Send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {100, 50}, Qt::LeftButton);
    Send(QEvent::MouseMove, {101, 51});
    Send(QEvent::MouseMove, {101, 51});
    Send(QEvent::MouseButtonPress, {7, 9}, Qt::RightButton);
    const std::vector<RecordedMouseCall> expected = {
        {QStringLiteral("Down"), 200, 100, 0},
        {QStringLiteral("Up"), 200, 100, 0},
        {QStringLiteral("Move"), 202, 102, 0},
        {QStringLiteral("Down"), 14, 18, 1},
    };
    EXPECT_EQ(Viewer.Calls, expected);
    EXPECT_EQ(Panel->LastMousePosition(), QPoint(7, 9));
}

TEST_F(PaintPanelTest, InputBeforeTheFirstFrameAndInViewOnlyIsIgnored) {
    Panel->resize(960, 540);
    Panel->SetStatus(ViewerStatus::Connected);
    Panel->SetDesktop(1920, 1080);
    Send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    Send(QEvent::MouseMove, {120, 60});
    EXPECT_TRUE(Viewer.Calls.empty());

    Panel->SetFrame(QuadrantFrame(1920, 1080));
    Grab(*Panel);
    Panel->SetOnlyVieving(true);
    Send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    EXPECT_TRUE(Viewer.Calls.empty());
}

TEST_F(PaintPanelTest, AnInactivePanelNeitherCountsNorDrawsAFrame) {
    ShowFrame({200, 100}, {200, 100});
    Panel->SampleFrames();
    EXPECT_EQ(Panel->FPS(), 1);
    Panel->SetActive(false);
    const QImage before = Panel->ImgBuffer();
    Panel->SetFrame(QuadrantFrame(200, 100).mirrored(true, true));
    EXPECT_EQ(Panel->ImgBuffer(), before);
    EXPECT_EQ(Grab(*Panel).pixelColor(10, 10), QColor(Qt::black));
    Panel->SampleFrames();
    EXPECT_EQ(Panel->FPS(), 0);
}

TEST_F(PaintPanelTest, TheSamplersEndWithTheConnectionAndStartAgainWhenConnected) {
    EXPECT_TRUE(Panel->SamplersRunning());
    for (ViewerStatus end : {ViewerStatus::Disconnected, ViewerStatus::DisconnectedByHost,
                             ViewerStatus::AutoConnectionFailed}) {
        Panel->SetStatus(end);
        Panel->SampleFrames();
        Panel->SampleMouse();
        EXPECT_FALSE(Panel->SamplersRunning()) << int(end);
        Panel->SetStatus(ViewerStatus::Connected);
        EXPECT_TRUE(Panel->SamplersRunning()) << int(end);
    }
}

TEST_F(PaintPanelTest, TheMouseCountsAsMovingForTheSamplingPeriodAfterAForwardedMove) {
    ShowFrame({400, 200}, {800, 400});
    Panel->SampleMouse();
    EXPECT_FALSE(Panel->MouseMoving());
    Send(QEvent::MouseMove, {10, 10});
    Panel->SampleMouse();
    EXPECT_TRUE(Panel->MouseMoving());
    Panel->SampleMouse();
    EXPECT_FALSE(Panel->MouseMoving());
}

TEST_F(PaintPanelTest, SetDesktopRefusesTheCurrentSizeAndAZeroSide) {
    ShowFrame({200, 100}, {400, 200});
    EXPECT_FALSE(Panel->SetDesktop(400, 200));
    EXPECT_FALSE(Panel->ImgBuffer().isNull());  // the picture is kept
    EXPECT_FALSE(Panel->SetDesktop(0, 200));
    EXPECT_FALSE(Panel->SetDesktop(400, 0));
    EXPECT_TRUE(Panel->SetDesktop(800, 600));
    EXPECT_TRUE(Panel->ImgBuffer().isNull());  // dropped until the next frame
    EXPECT_EQ(Panel->DesktopWidth(), 800);
}

// The frame's thread reads the size (the first frame's log line, the recording's start) while the
// main thread changes it: each read is the width and height of one change, never one of each.
TEST_F(PaintPanelTest, TheDesktopSizeIsReadWholeWhileTheMainThreadChangesIt) {
    const QSize sizes[] = {{800, 600}, {1920, 1080}, {1024, 768}};
    std::atomic<bool> done{false};
    std::vector<QSize> torn;
    std::thread reader([&] {
        while (!done) {
            const QSize read = Panel->Desktop();
            if (!read.isNull() && std::find(std::begin(sizes), std::end(sizes), read) == std::end(sizes))
                torn.push_back(read);
        }
    });
    for (int i = 0; i < 20000; ++i)
        Panel->SetDesktop(sizes[i % 3].width(), sizes[i % 3].height());
    done = true;
    reader.join();
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn, first " << torn.front().width() << "x" << torn.front().height();
}

// --- Status screens ------------------------------------------------------------------------------

TEST_F(PaintPanelTest, EveryStatusShowsItsTextCentred) {
    Panel->resize(1000, 700);
    for (int value = 0; value <= int(ViewerStatus::ConnectionFailed); ++value) {
        const auto status = ViewerStatus(value);
        const auto screen = StatusScreen(status);
        if (!screen)
            continue;
        QStringList told;
        Panel->SetOnShowMessage([&](QString& text) { told << text; });
        Panel->SetStatus(status);
        const QRect ink = InkBox(Grab(*Panel), Qt::white);
        ASSERT_FALSE(ink.isNull()) << value;
        EXPECT_NEAR(ink.center().x(), 500, 4) << value;
        EXPECT_NEAR(ink.center().y(), 350, 4) << value;
        EXPECT_EQ(told, QStringList{QString::fromUtf8(screen->Text)}) << value;
        if (status == ViewerStatus::RDPMinimized)
            EXPECT_TRUE(dialog_test::grabToPng(Panel.get(), QStringLiteral("viewer_panel_status.png")));
    }
}

TEST_F(PaintPanelTest, TheUpdateCountdownShowsOnlyANumberAboveZeroInTheLowerHalf) {
    Panel->resize(1000, 700);
    Panel->SetStatus(ViewerStatus::DisconnectedToUpdate);
    const QRect lowQuarter(0, 525, 1000, 175);
    Panel->SetCounterMsg(QStringLiteral("0"));
    EXPECT_TRUE(InkBox(Grab(*Panel), Qt::white, lowQuarter).isNull());
    Panel->SetCounterMsg(QStringLiteral("x"));
    EXPECT_TRUE(InkBox(Grab(*Panel), Qt::white, lowQuarter).isNull());
    Panel->SetCounterMsg(QStringLiteral("12"));
    const QRect countdown = InkBox(Grab(*Panel), Qt::white, lowQuarter);
    ASSERT_FALSE(countdown.isNull());
    EXPECT_NEAR(countdown.center().x(), 500, 4);
    EXPECT_NEAR(countdown.center().y(), 525, 6);  // centred in the lower half
    EXPECT_LT(countdown.width(), 60);             // two digits, nothing else
}

TEST_F(PaintPanelTest, AReconnectionShowsItsAttemptUnderTheText) {
    Panel->resize(1000, 700);
    Panel->SetStatus(ViewerStatus::TryToReconnect);
    const QRect lowQuarter(0, 500, 1000, 200);
    EXPECT_TRUE(InkBox(Grab(*Panel), Qt::white, lowQuarter).isNull());
    Panel->SetAttemptMSG(QStringLiteral("Second attempt"));
    QStringList told;
    Panel->SetOnShowMessage([&](QString& text) { told << text; });
    EXPECT_FALSE(InkBox(Grab(*Panel), Qt::white, lowQuarter).isNull());
    EXPECT_EQ(told, (QStringList{QStringLiteral("Reconnection in progress..."), QStringLiteral("Second attempt")}));
}

TEST_F(PaintPanelTest, ARestartOfTheHostShowsOnlyTheBackground) {
    Panel->resize(600, 400);
    Panel->SetStatus(ViewerStatus::DisconnectedToRestartSystem);
    EXPECT_TRUE(InkBox(Grab(*Panel), Qt::white).isNull());
}

TEST_F(PaintPanelTest, AStatusOtherThanConnectedDropsThePicture) {
    ShowFrame({200, 100}, {200, 100});
    Panel->SetStatus(ViewerStatus::Freezed);
    Grab(*Panel);
    EXPECT_TRUE(Panel->ImgBuffer().isNull());
    EXPECT_EQ(Panel->cursor().shape(), Qt::WaitCursor);
}

// --- Privacy indicator and the host's cursor ---------------------------------------------------

TEST_F(PaintPanelTest, ThePrivacyIndicatorSitsTopLeftInItsColourScaledWithTheDesktop) {
    ShowFrame({1920, 1080}, {1920, 1080});
    EXPECT_EQ(Grab(*Panel).pixelColor(25, 20), kTopLeft);
    Panel->SetPrivacyMode(true);
    QImage picture = Grab(*Panel);
    EXPECT_EQ(picture.pixelColor(25, 20), kPrivacyIndicatorColor);  // the pupil
    EXPECT_EQ(picture.pixelColor(60, 20), kTopLeft);

    // A desktop twice as wide draws it twice as large, in desktop pixels: the same on a half-sized
    // panel.
    ShowFrame({1920, 1080}, {3840, 2160});
    Panel->SetPrivacyMode(true);
    picture = Grab(*Panel);
    EXPECT_EQ(picture.pixelColor(25, 20), kPrivacyIndicatorColor);
    EXPECT_EQ(picture.pixelColor(60, 20), kTopLeft);
}

TEST_F(PaintPanelTest, TheHostCursorIsDrawnAtItsPositionLessTheHotSpotAndTheLocalOneHidden) {
    ShowFrame({1920, 1080}, {1920, 1080});
    TScreenInfoIcon cursor;
    cursor.Name = QStringLiteral("OCR_NORMAL");
    cursor.Img = SolidPng(Qt::magenta, 32);
    cursor.Position = QPoint(100, 100);
    cursor.IconInfo = TIconInfo{.xHotspot = 5, .yHotspot = 5};
    Panel->SetScreeCursroInfo(cursor);
    const QImage picture = Grab(*Panel);
    EXPECT_EQ(picture.pixelColor(95, 95), QColor(Qt::magenta));
    EXPECT_EQ(picture.pixelColor(126, 126), QColor(Qt::magenta));
    EXPECT_EQ(picture.pixelColor(94, 94), kTopLeft);
    EXPECT_EQ(picture.pixelColor(127, 127), kTopLeft);
    EXPECT_EQ(Panel->cursor().shape(), Qt::BlankCursor);
    Panel->SetOnlyVieving(true);
    Grab(*Panel);
    EXPECT_EQ(Panel->cursor().shape(), Qt::ForbiddenCursor);
}

TEST_F(PaintPanelTest, AHostThatIsNoPcLendsItsShapeToTheLocalCursor) {
    Viewer.Host._device = QStringLiteral("MAC");
    ShowFrame({200, 100}, {200, 100});
    struct ShapeCase {
        const char* Name;
        Qt::CursorShape Shape;
    } cases[] = {{"OCR_HAND", Qt::PointingHandCursor}, {"OCR_IBEAM", Qt::IBeamCursor},
                 {"OCR_WAIT", Qt::WaitCursor},         {"OCR_SIZEWE", Qt::SizeHorCursor},
                 {"OCR_NO", Qt::ForbiddenCursor},      {"OCR_NONE", Qt::ArrowCursor}};
    for (const ShapeCase& c : cases) {
        TScreenInfoIcon cursor;
        cursor.Name = QString::fromLatin1(c.Name);
        Panel->SetScreeCursroInfo(cursor);
        Grab(*Panel);
        EXPECT_EQ(Panel->cursor().shape(), c.Shape) << c.Name;
    }
    TScreenInfoIcon custom;
    custom.Name = QStringLiteral("CUSTOM");
    custom.Custom = true;
    custom.Img = SolidPng(Qt::cyan, 24);
    custom.IconInfo = TIconInfo{.xHotspot = 3, .yHotspot = 4};
    Panel->SetScreeCursroInfo(custom);
    Grab(*Panel);
    EXPECT_EQ(Panel->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Panel->cursor().hotSpot(), QPoint(3, 4));
    EXPECT_EQ(Panel->cursor().pixmap().toImage().pixelColor(10, 10), QColor(Qt::cyan));
}

// The host's shape comes from the session's thread and takes effect when it arrives: a still
// screen brings no frame, and so no paint, to apply it.
TEST_F(PaintPanelTest, AHostShapeToldFromAnotherThreadTakesEffectWithoutAPaint) {
    Viewer.Host._device = QStringLiteral("MAC");
    ShowFrame({200, 100}, {200, 100});
    TScreenInfoIcon cursor;
    cursor.Name = QStringLiteral("OCR_IBEAM");
    std::thread([&] { Panel->SetScreeCursroInfo(cursor); }).join();
    for (int i = 0; i < 500 && Panel->cursor().shape() != Qt::IBeamCursor; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Panel->cursor().shape(), Qt::IBeamCursor);
}

// --- Frames from another thread ----------------------------------------------------------------

TEST_F(PaintPanelTest, FramesFromAnotherThreadAreCountedAndPaintedOnTheScreen) {
    Panel->resize(320, 180);
    Panel->show();
    Panel->SetStatus(ViewerStatus::Connected);
    Panel->SetDesktop(640, 360);
    Panel->UpdatePanel();
    ASSERT_TRUE(dialog_test::waitPumping([&] { return Panel->isVisible(); }));
    Panel->SampleFrames();
    std::thread producer([&] {
        for (int i = 0; i < 19; ++i)
            Panel->SetFrame(QuadrantFrame(640, 360));
        Panel->SetFrame(QuadrantFrame(640, 360).mirrored(true, true));
    });
    producer.join();
    Panel->SampleFrames();
    EXPECT_EQ(Panel->FPS(), 20);
    // The repaint the producer queued reaches the window: what the screen shows is the last frame.
    const auto onScreen = [&] {
        return Panel->screen()->grabWindow(Panel->winId()).toImage().pixelColor(240, 135);
    };
    EXPECT_TRUE(dialog_test::waitPumping([&] { return onScreen() == kTopLeft; })) << onScreen().name().toStdString();
}

}  // namespace
