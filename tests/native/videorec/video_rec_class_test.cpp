// The program's binding of the recorder library: the texts of a failed load or binding, the
// session component's flag, and one recording through the wrapper into a real file.
//
// The binding is one per process and the library is never closed, so the cases run as one walk:
// nothing to load, a library lacking an entry, then the real library.

#include "desktopcontrol/video_rec_class.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

QString FolderWith(const QTemporaryDir& dir, const QString& name, const QString& library) {
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    EXPECT_TRUE(QFile::copy(library, folder + QStringLiteral("/") + TVideoRecClass::LibraryName));
    return folder;
}

}  // namespace

TEST(VideoRecClass, LoadsFromTheGivenFolderOnlyAndNamesWhatFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);

    QString error;
    EXPECT_FALSE(TVideoRecClass::InitializeWrapper(empty, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not load : ") + empty + QStringLiteral("/libQUOLVideoRec.so") +
                                 QStringLiteral(" MSG:  Codice: 2 ")))
        << error.toStdString();
    EXPECT_FALSE(TVideoRecClass::Loaded());

    // Not a library at all: the loader's own message follows the code.
    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    QDir().mkpath(garbage);
    QFile file(garbage + QStringLiteral("/libQUOLVideoRec.so"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file");
    file.close();
    error.clear();
    EXPECT_FALSE(TVideoRecClass::InitializeWrapper(garbage, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not load : ") + garbage)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("libQUOLVideoRec.so"))) << error.toStdString();

    error.clear();
    const QString lacking = FolderWith(dir, QStringLiteral("lacking"), QStringLiteral(ZR_VIDEOREC_STUB_LACKING));
    EXPECT_FALSE(TVideoRecClass::InitializeWrapper(lacking, error));
    EXPECT_EQ(error, QStringLiteral("VideoRecAppendFrame : Load VideoRecAppendFrame failed!"));
    EXPECT_FALSE(TVideoRecClass::Loaded());

    {
        // Without the library a recorder answers failures and never crashes.
        TVideoRecClass recorder(dir.path() + QStringLiteral("/"), true);
        EXPECT_NE(recorder.StartRecordingVideo("x.wmv", 64, 48, 10, 100000), 0);
        const std::vector<uint8_t> frame(64 * 48 * 4);
        EXPECT_NE(recorder.AppendFrame(frame.data()), 0);
        EXPECT_NE(recorder.StopRecordingVideo(), 0);
    }

    const QString real = FolderWith(dir, QStringLiteral("real"), QStringLiteral(ZR_VIDEOREC_LIBRARY));
    error = QStringLiteral("unchanged");
    ASSERT_TRUE(TVideoRecClass::InitializeWrapper(real, error));
    EXPECT_EQ(error, QStringLiteral("unchanged"));
    EXPECT_TRUE(TVideoRecClass::Loaded());
    {
        TVideoRecClass recorder(dir.path() + QStringLiteral("/"), true);
        const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("rec.wmv")));
        ASSERT_EQ(recorder.StartRecordingVideo(name.constData(), 64, 48, 10, 100000), 0);
        EXPECT_EQ(recorder.FPS(), 10);
        const std::vector<uint8_t> frame(64 * 48 * 4, 0x80);
        EXPECT_EQ(recorder.AppendFrame(frame.data()), 0);
        EXPECT_EQ(recorder.StopRecordingVideo(), 0);
    }
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("rec.wmv"))).size(), 0);
    TVideoRecClass::FinalizeWrapper();
    EXPECT_FALSE(TVideoRecClass::Loaded());
    // Loading again after the release binds and initialises anew.
    ASSERT_TRUE(TVideoRecClass::InitializeWrapper(QString(), error));
    TVideoRecClass::FinalizeWrapper();
}
