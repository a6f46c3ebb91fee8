#include "foundation/start_up_globals.h"

#include "foundation/command_line_switches.h"
#include "foundation/string_encryption.h"
#include "foundation/system_information.h"
#include "tests/foundation/start_up_fixture.h"
#include "tests/support/scoped_environment.h"

#include <QRegularExpression>
#include <unistd.h>

namespace {

using StartUpGlobalsTest = StartUpTest;

// The switches and the globals on a fresh data root, as the program's main block runs them.
TEST_F(StartUpGlobalsTest, AFreshDataRootGetsFoldersDatabasesAndTheFirstLogLine) {
    const ScopedEnvironment notSystem("ZANDREX_AS_SYSTEM", std::nullopt);
    const struct {
        QStringList arguments;
        std::optional<std::string> display;
        uint32_t session;
        const char* logs;
        const char* firstLine;
    } cases[] = {
        {{}, std::nullopt, 0, "machine/Logs", "<PROGRAM> \\[%1\\|0\\|%2\\|%2\\]\\d+\\.\\d+\\.\\d+\\.\\d+ - [\\d:.]+ - "
                                                 "\\[GF_InitializeGlobalVariables\\]: Started by user \\r\\n"},
        {{"-service"}, ":3", 4, "machine/Logs", "<AUTO> \\[%1\\|4\\|%2\\|%2\\].* - \\[GF_InitializeGlobalVariables\\]: Started by service \\r\\n"},
        {{"-MULTIUSER"}, ":4", 5, "machine/Logs/005", "<PROGRAM> .* - \\[GF_InitializeGlobalVariables\\]: Started by user \\r\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir caseRoot;
        DataRoots::setDataRoot(caseRoot.path());
        const ScopedEnvironment display("DISPLAY", c.display);
        const auto under = [&](const char* name) { return caseRoot.filePath(QLatin1String(name)) + QLatin1Char('/'); };
        GF_SetCommandLine(under("opt/zr") + "zandrex_remote", c.arguments);
        GF_ReadCommandLineSwitches();
        GF_InitializeGlobalVariables();

        EXPECT_EQ(GV_SessionID, c.session);
        EXPECT_EQ(GV_PID, int32_t(::getpid()));
        EXPECT_EQ(GV_ProgramDataFolder.get(), under("machine"));
        EXPECT_EQ(GV_ProgramLogPath.get(), under(c.logs));
        EXPECT_EQ(GV_LangFolder.get(), under("machine/Lang"));
        EXPECT_EQ(GV_UserFolder.get(), under("user"));
        EXPECT_TRUE(QFileInfo(GV_LangFolder.get()).isDir());
        for (const char* database : {"machine/", "user/"})
            EXPECT_TRUE(QFileInfo::exists(caseRoot.filePath(QLatin1String(database) + TDBUser::DatabaseFileName))) << database;
        ASSERT_NE(GV_UserDB.load(), nullptr);
        EXPECT_EQ(GV_UserDB.load()->GetConfigValueS("DBPatch"), "2");
        EXPECT_NE(GV_ErrorLog.load(), nullptr);

        const QString processUser = GetProcessUserName();
        const QRegularExpression firstLine(QStringLiteral("^") + QString::fromLatin1(c.firstLine).arg(::getpid()).arg(processUser));
        const QString log = ProgramLogText();
        EXPECT_TRUE(firstLine.match(log).hasMatch()) << log.toStdString();

        EXPECT_TRUE(GV_UserInfoSet);
        EXPECT_TRUE(GV_SessionUserFound);
        EXPECT_EQ(GV_SessionUserName.get(), processUser);
        EXPECT_EQ(GV_ProcessUserName.get(), processUser);
        EXPECT_EQ(ReadWholeFile(under("machine") + "ini_pid.ini").left(2), QByteArray("\xFF\xFE"));
        EXPECT_EQ(GV_ConsoleIniPath.get(), under("machine") + "zrch.ini");
        EXPECT_EQ(GV_PrinterPreviewFolder.get(), under("user") + "VUDaridudAdurova/");
        EXPECT_EQ(GV_ViewerFolder.get(), under("user") + "ZandrexRemoteViewer/");
        EXPECT_EQ(GV_AppExeName.get(), "zandrex_remote");
        const QString ownName = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1);
        EXPECT_EQ(GV_ExeFileName.get(), ownName);
        for (const auto* exeName : {&GV_BridgeExeName, &GV_ViewerExeName, &GV_DeskViewerFileName, &GV_InboxViewerExeName,
                                    &GV_PrinterPreviewExeName, &GV_ClipboardUtilsExeName, &GV_ChatExeName})
            EXPECT_EQ(exeName->get(), ownName);
        EXPECT_EQ(GV_ServiceExeName.get(), "ZandrexRemoteService");
        EXPECT_EQ(GV_MachineKey.get(), GetMachineKeyPassphrase());
        EXPECT_FALSE(GV_IsRunningAsSystem);
        EXPECT_FALSE(GV_DebuggerPresent);
        ResetStartUpVariables();
    }
}

TEST(StartUpIdentity, SystemAccountOnlyWithTheMarkAndRoot) {
    {
        const ScopedEnvironment unmarked("ZANDREX_AS_SYSTEM", std::nullopt);
        EXPECT_FALSE(GF_IsRunningAsSystem());
    }
    const ScopedEnvironment marked("ZANDREX_AS_SYSTEM", "1");
    EXPECT_EQ(GF_IsRunningAsSystem(), ::geteuid() == 0);
}

}  // namespace
