#include "foundation/command_line_switches.h"

#include "foundation/global_vars.h"
#include "foundation/network_file_system.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral("/opt/zandrex/zandrex_remote");

struct SwitchValues {
    bool service = false;
    bool debugMode = false;
    bool toElevate = false;
    QString pidToKill{};
    bool multiUser = false;
    QString debugDll{};
    int32_t debugViewer = 0;
    int32_t pidReViewer = 0;
    QString description{};
    QString organization{};
    bool operator==(const SwitchValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SwitchValues& v) {
    return out << "service=" << v.service << " debug=" << v.debugMode << " elevate=" << v.toElevate
               << " kill=" << v.pidToKill.toStdString() << " multi=" << v.multiUser
               << " dll=" << v.debugDll.toStdString() << " viewer=" << v.debugViewer << " reviewer=" << v.pidReViewer
               << " des=" << v.description.toStdString() << " org=" << v.organization.toStdString();
}

SwitchValues CurrentSwitches() {
    return {GV_StartedAsService, GV_DebugMode,      GV_ToElevate,      GV_PidToKill.get(),      GV_MultiUser,
            GV_DebugDLLPath.get(), GV_DebugViewerPID, GV_PIDReViewer, GV_CmdDescription.get(), GV_CmdOrganization.get()};
}

class CommandLineSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override { savedAppFileName = GV_AppFileName.get(); }
    void TearDown() override {
        GF_SetCommandLine(savedAppFileName, {});
        GF_ReadCommandLineSwitches();
        GV_PidToKill = QString();
        NetworkFileSystem::setMountTableFileForTests(QString());
    }
    void Read(const QString& program, const QStringList& arguments) {
        GV_PidToKill = QString();
        GF_SetCommandLine(program, arguments);
        GF_ReadCommandLineSwitches();
    }
    QString savedAppFileName;
};

TEST_F(CommandLineSwitchesTest, SwitchTable) {
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        SwitchValues expected;
    };
    const Case cases[] = {
        {"no arguments", kProgram, {}, {}},
        {"service in lower case", kProgram, {"-service"}, {.service = true}},
        {"program path containing the switch", "/opt/ZR-SERVICE/zandrex_remote", {}, {.service = true}},
        {"switch inside a longer word", kProgram, {"-DEBUGMODEX", "-MultiUser"}, {.debugMode = true, .multiUser = true}},
        {"description in quotes keeps blanks and hyphens",
         kProgram,
         {"@DES=Front desk - 2nd floor", "@org=Acme Ltd"},
         {.description = "Front desk - 2nd floor", .organization = "Acme Ltd"}},
        {"description name in any case", kProgram, {"@des=x"}, {.description = "x"}},
        {"debug library path cut at a hyphen", kProgram, {"-DEBUGDLL=/opt/my-libs/rtc.so"}, {.debugDll = "/opt/my"}},
        {"debug library name is exact", kProgram, {"-debugdll=/opt/rtc.so"}, {}},
        {"pid to kill without -TOELEVATE is ignored", kProgram, {"-TOKILL=1234"}, {}},
        {"pid to kill with -TOELEVATE", kProgram, {"-TOELEVATE", "-tokill=1234"}, {.toElevate = true, .pidToKill = "1234"}},
        {"debug viewer not a number", kProgram, {"-DEBUGVIEWER=abc"}, {}},
        {"debug viewer and re-viewer", kProgram, {"-DEBUGVIEWER=77", "-PIDREVIEWER=88"},
         {.debugViewer = 77, .pidReViewer = 88}},
        {"option without a value", kProgram, {"-DEBUGVIEWER"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read(c.program, c.arguments);
        EXPECT_EQ(CurrentSwitches(), c.expected);
        EXPECT_EQ(GV_AppFileName.get(), c.program);
    }
}

TEST_F(CommandLineSwitchesTest, ValueOfAnOption) {
    const QString line = QStringLiteral("\"/opt/zr\" -A=1 -B= \" two \" -C -A=3 -D=x=y");
    const auto value = [&](const QString& name, bool ignoreCase) {
        return GF_GetCmdLineValueOf(line, name, "default", ignoreCase, '-', '=', '"');
    };
    EXPECT_EQ(value("A", false), "1");  // the first match
    EXPECT_EQ(value("B", false), "two");
    EXPECT_EQ(value("C", false), "default");  // a match without value
    EXPECT_EQ(value("a", false), "default");
    EXPECT_EQ(value("a", true), "1");
    EXPECT_EQ(value("D", false), "x");  // cut at the next separator
    EXPECT_EQ(value("E", false), "default");
    EXPECT_EQ(GF_GetCmdLineValueOf("", "A", "d", false, '-', '=', '"'), "d");
}

TEST_F(CommandLineSwitchesTest, WebSocketLogIsAFileInTheCurrentFolder) {
    QTemporaryDir folder;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    Read(kProgram, {"-WBSLOG"});
    EXPECT_FALSE(GV_WebSocketLog);
    ASSERT_TRUE(WriteWholeFile(folder.filePath("-WBSLOG"), ""));
    Read(kProgram, {});
    EXPECT_TRUE(GV_WebSocketLog);
    ASSERT_TRUE(QDir::setCurrent(saved));
}

TEST_F(CommandLineSwitchesTest, ProgramFolderOnANetworkMount) {
    QTemporaryDir folder;
    const QString table = folder.filePath("mounts");
    ASSERT_TRUE(WriteWholeFile(table, "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                      "40 27 0:50 / /mnt/share rw - nfs server:/export rw,vers=3\n"
                                      "41 27 0:51 / /mnt/my\\040apps rw - cifs //nas/apps rw\n"));
    NetworkFileSystem::setMountTableFileForTests(table);
    Read("/mnt/share/zr/zandrex_remote", {});
    EXPECT_TRUE(GV_NetNAE);
    Read("/mnt/sharex/zandrex_remote", {});
    EXPECT_FALSE(GV_NetNAE);
    Read("/mnt/my apps/zandrex_remote", {});
    EXPECT_TRUE(GV_NetNAE);
    Read(kProgram, {});
    EXPECT_FALSE(GV_NetNAE);
}

TEST(NetworkFileSystem, DeepestMountDecides) {
    const QByteArray table = "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
                             "40 27 0:50 / /mnt rw - nfs4 server:/export rw\n"
                             "41 40 8:17 / /mnt/local rw - xfs /dev/sdb1 rw\n"
                             "garbage\n\n"
                             "42 41 0:52 / /mnt/local/share rw - smb3 //nas/share rw\n";
    EXPECT_TRUE(NetworkFileSystem::IsOnNetworkMount("/mnt/app", table));
    EXPECT_FALSE(NetworkFileSystem::IsOnNetworkMount("/mnt/local/app", table));
    EXPECT_TRUE(NetworkFileSystem::IsOnNetworkMount("/mnt/local/share", table));
    EXPECT_FALSE(NetworkFileSystem::IsOnNetworkMount("/opt/app", table));
    EXPECT_FALSE(NetworkFileSystem::IsOnNetworkMount("/mnt/app", SeededRandomBytes(8192, 5)));
}

}  // namespace
