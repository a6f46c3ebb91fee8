#include "foundation/debug_start_up.h"

#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "tests/support/file_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DebugStartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        GV_ProgramDataFolder = folder.path() + "/";
        GV_PID_HostViewer = 0;
        GV_DebugViewerActive = false;
    }
    void TearDown() override {
        GV_ProgramDataFolder = QString();
        GV_PID_HostViewer = 0;
        GV_DebugViewerActive = false;
    }
    QTemporaryDir folder;
};

TEST_F(DebugStartUpTest, ViewerMarkerAndInboxMarker) {
    ASSERT_TRUE(IniFile(folder.filePath("pid_viewer.ini")).WriteInteger("Viewer", "pid", 4242));
    ASSERT_TRUE(WriteWholeFile(folder.filePath("pid_inbox.ini"), "[remote]\npid=1\n"));
    ASSERT_FALSE(GF_IsDebuggerRunning());  // the test runs untraced
    GF_SetVarForDebug();
    EXPECT_EQ(GV_PID_HostViewer, 4242);
    EXPECT_TRUE(GV_DebugViewerActive);
    EXPECT_FALSE(QFile::exists(folder.filePath("pid_inbox.ini")));
}

// A child traced by this process is "under a debugger": it leaves its process id for the inbox.
TEST_F(DebugStartUpTest, UnderADebuggerTheInboxMarkerIsWritten) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        GV_PID = 1234;
        GF_SetVarForDebug();
        _exit(GF_IsDebuggerRunning() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(IniFile(folder.filePath("pid_inbox.ini")).ReadInteger("remote", "pid", 0), 1234);
}

TEST_F(DebugStartUpTest, ViewerMarkerWithoutAProcess) {
    ASSERT_TRUE(WriteWholeFile(folder.filePath("pid_viewer.ini"), "[Viewer]\npid=none\n"));
    GF_SetVarForDebug();
    EXPECT_EQ(GV_PID_HostViewer, 0);
    EXPECT_FALSE(GV_DebugViewerActive);
}

TEST(DebugStartUp, PriorityIsRaisedOrTheRefusalLeavesItAsItWas) {
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    GF_SetPriorityHight();
    const int after = getpriority(PRIO_PROCESS, 0);
    EXPECT_TRUE(after == -10 || after == before);
}

}  // namespace
