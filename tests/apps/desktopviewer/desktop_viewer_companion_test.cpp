// The main program carries the desktop viewer as its companion "deskviewer", and the companion
// stand-in beside it for tests that need a late, silent or misbehaving viewer: the test setting
// ZR_DESKVIEWER_STAND_IN=1 extracts the stand-in in its place. This test program carries two
// small files under the two names. The recorder library, when the program carries it, goes beside
// the viewer, which records with it.

#include "companions/companion_files.h"
#include "foundation/global_vars.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/scoped_environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DesktopViewerCompanion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Home.isValid());
        GV_ControlViewerFolder = Home.filePath(QStringLiteral("ZandrexRemoteControlViewer/"));
        GV_AppFileName = QStringLiteral("/opt/zandrex/ZandrexRemote");
    }
    void TearDown() override {
        GV_ControlViewerFolder = QString();
        GV_AppFileName = QString();
    }
    QByteArray Extracted() {
        GF_ExtractZRDesktopViewer();
        QFile file(CompanionFiles::path(CompanionProgram::DesktopViewer));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir Home;
};

TEST_F(DesktopViewerCompanion, TheProgramWritesTheRealViewer) {
    EXPECT_EQ(CompanionFiles::resourceName(CompanionProgram::DesktopViewer), QStringLiteral("deskviewer"));
    EXPECT_EQ(Extracted(), QByteArray("the desktop viewer"));
}

TEST_F(DesktopViewerCompanion, TheTestSettingWritesTheStandIn) {
    ScopedEnvironment standIn("ZR_DESKVIEWER_STAND_IN", "1");
    EXPECT_EQ(CompanionFiles::resourceName(CompanionProgram::DesktopViewer), QStringLiteral("deskviewerstandin"));
    EXPECT_EQ(Extracted(), QByteArray("the companion stand-in"));
}

TEST_F(DesktopViewerCompanion, TheRecorderLibraryGoesBesideTheViewerWhenCarried) {
    const QString recorder = Home.filePath(QStringLiteral("ZandrexRemoteControlViewer/libQUOLVideoRec.so"));
    ASSERT_EQ(Extracted(), QByteArray("the desktop viewer"));
    EXPECT_FALSE(QFile::exists(recorder)) << "a build without the recorder";

    const RcDataResourceFixture carried(QStringLiteral("VidRecDLL"), QByteArray("the recorder library\n"));
    ASSERT_TRUE(carried.ok()) << carried.error().toStdString();
    ASSERT_EQ(Extracted(), QByteArray("the desktop viewer"));
    QFile placed(recorder);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(placed.readAll(), QByteArray("the recorder library\n"));
}

}  // namespace
