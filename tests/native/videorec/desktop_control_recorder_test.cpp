// The session component loads the recorder library once and releases it when it goes; without
// the library it says why and leaves recording off.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/video_rec_class.h"
#include "tests/support/desktop_control_fixture.h"

#include <QFileInfo>

namespace {

using DesktopControlRecorder = DesktopControlFixture;

TEST_F(DesktopControlRecorder, WithoutTheLibraryTheLoadFailureIsLoggedAndRecordingStaysOff) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    Control->SetLogPath(Logs.path() + QLatin1Char('/'));
    Control->SetLogActive(true);
    Control->SetDebugOn(true);
    Control->SetVideoRecorderDLLPath(empty.path());
    EXPECT_FALSE(Control->VideRecorderDLL_Loaded());
    EXPECT_TRUE(Control->DrainLog(std::chrono::seconds(5)));
    EXPECT_TRUE(LogText().contains(QStringLiteral("[TZRTCDesktopControl.SetVideoRecorderDLLPath] Error InitializeWrapper in ") +
                                   empty.path() + QStringLiteral(" : Can not load : ") + empty.path() +
                                   QStringLiteral("/libQUOLVideoRec.so MSG:  Codice: 2 ")))
        << LogText().toStdString();
}

TEST_F(DesktopControlRecorder, TheLibraryIsLoadedOnceAndReleasedWithTheComponent) {
    Control->SetVideoRecorderDLLPath(QFileInfo(QStringLiteral(ZR_VIDEOREC_LIBRARY)).absolutePath());
    EXPECT_TRUE(Control->VideRecorderDLL_Loaded());
    EXPECT_TRUE(TVideoRecClass::Loaded());
    Control.reset();
    EXPECT_FALSE(TVideoRecClass::Loaded());
}

}  // namespace
