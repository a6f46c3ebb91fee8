#include "foundation/system_folders.h"

#include "platform/data_roots.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DataRootOverride {
public:
    explicit DataRootOverride(const QString& root) : FSaved(DataRoots::dataRoot()) { DataRoots::setDataRoot(root); }
    ~DataRootOverride() { DataRoots::setDataRoot(FSaved); }

private:
    QString FSaved;
};

TEST(SystemFoldersTest, UnderADataRootEveryFolderLiesBelowItWithATrailingSeparator) {
    QTemporaryDir root;
    DataRootOverride override(root.path());
    const QString prefix = root.path() + QLatin1Char('/');
    const struct {
        const char* name;
        QString folder;
    } folders[] = {
        {"local application data", GetLocalAppDataFolder()},
        {"common application data", GetCommonAppDataFolder()},
        {"desktop", GetDesktopFolder()},
        {"program files", GetProgramFilesFolder()},
        {"temporary", GetTempFolder()},
        {"public documents", GetPublicDocumentsFolder()},
        {"CSIDL 35", GetSpecialFolder(CSIDL_COMMON_APPDATA)},
    };
    for (const auto& f : folders) {
        EXPECT_TRUE(f.folder.startsWith(prefix)) << f.name << ": " << f.folder.toStdString();
        EXPECT_TRUE(f.folder.endsWith(QLatin1Char('/'))) << f.name;
    }
    // The program's own folders stay DataRoots' own, inside the application-data folders.
    EXPECT_EQ(GetCommonAppDataFolder() + QStringLiteral("machine"), DataRoots::machineDataFolder());
    EXPECT_EQ(GetLocalAppDataFolder() + QStringLiteral("user"), DataRoots::userDataFolder());
    EXPECT_EQ(GetTempFolder(), DataRoots::tempFolder() + QLatin1Char('/'));
}

TEST(SystemFoldersTest, WithoutADataRootTheSystemLocationsAreUsed) {
    DataRootOverride override{QString()};
    EXPECT_EQ(GetCommonAppDataFolder(), QStringLiteral("/var/lib/"));
    EXPECT_EQ(GetProgramFilesFolder(), QStringLiteral("/opt/"));
    EXPECT_TRUE(GetLocalAppDataFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(GetDesktopFolder().endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetSpecialFolder(99), QString());

    ProgramLogCapture log;
    EXPECT_EQ(GetPublicDocumentsFolder(), QString());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GetPublicDocumentsFolder] Impossibile ottenere la cartella Public Documents")));
}

TEST(SystemFoldersTest, TheSystemDrivePrefixIsCutFromCColonBackslash) {
    const struct {
        int n;
        const char* prefix;
    } cases[] = {{-1, ""}, {0, ""}, {1, "C"}, {2, "C:"}, {3, "C:\\"}, {10, "C:\\"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetWindowsDirPrefix(c.n), QString::fromLatin1(c.prefix)) << c.n;
    EXPECT_EQ(GetWindowsFolder(), QStringLiteral("/"));
}

}  // namespace
