#include "ui/viewer/rendering_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ModeCase {
    const char* Name;
    const char* FileText;  // nullptr: no file
    uint32_t Expected;
};

TEST(RenderingOptions, TheInterpolationModeIsReadFromTheSettingsFileWithinZeroToSeven) {
    const ModeCase cases[] = {
        {"no file", nullptr, 5},
        {"no section", "[Video]\r\nInterpolationMode=1\r\n", 5},
        {"nearest", "[Rendering]\r\nInterpolationMode=0\r\n", 0},
        {"highest", "[Rendering]\r\nInterpolationMode=7\r\n", 7},
        {"above seven", "[Rendering]\r\nInterpolationMode=9\r\n", 5},
        {"negative", "[Rendering]\r\nInterpolationMode=-1\r\n", 5},
        {"no number", "[Rendering]\r\nInterpolationMode=smooth\r\n", 5},
    };
    for (const ModeCase& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("SConf.ini"));
        if (c.FileText) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.FileText);
        }
        EXPECT_EQ(ReadInterpolationMode(path), c.Expected) << c.Name;
    }
}

}  // namespace
