#pragma once
// The companion starts under test: the test program carries the companion stand-in under the six
// companion resources (as the program does), the process's pipe server listens, and one data root
// serves the whole test program (the children find the pipe under its tag). Each test gets a user
// folder and a records folder of its own; every companion a test started is killed and collected
// when it ends.

#include "companions/companion_files.h"
#include "companions/companion_starts.h"
#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "foundation/session_user_info.h"
#include "platform/data_roots.h"
#include "platform/process_spawner.h"
#include "tests/support/process_data_root.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/test_programs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

class CompanionStartFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A test program started by another test as its "main program" shares that test's root.
        Root = UseProcessDataRoot(qEnvironmentVariable("ZR_TEST_SHARED_ROOT"));
        GF_StartAndConfigurePipeServer();
    }
    // The server's threads end with the suite, not during the process's static destruction.
    static void TearDownTestSuite() { GF_StopPipeServer(); }

    void SetUp() override {
        ASSERT_NE(GV_PipeServer(), nullptr);
        ASSERT_TRUE(GV_PipeServer()->isListening());
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FUserFolder = Root + QLatin1Char('/') + name + QStringLiteral("/user/");
        FRecords = Root + QLatin1Char('/') + name + QStringLiteral("/records");
        QDir().mkpath(FRecords);
        qputenv("ZR_COMPANION_RECORDS", FRecords.toLocal8Bit());
        SetCompanionFolders(FUserFolder, true);
        GV_AppFileName = QStringLiteral("/opt/zandrex/ZandrexRemote");
        GV_sCurrentLanguageName = QStringLiteral("Italiano");
        GV_VersionFull = QStringLiteral("4.2.0.17");
        GV_IDRemote = QStringLiteral("123456789");
        GV_bIsRebranded = false;
        GV_DebugMode = false;
        GV_ShareClipboard = true;
        GV_MultiUser = false;
        GV_StartedAsService = false;
        GV_IsRunningAsSystem = false;
        GV_PIDReViewer = 0;
    }

    void TearDown() override {
        FLog.ShowIfTestFailed();
        for (uint32_t id : {GV_PID_PipeBridge.load(), uint32_t(GV_PID_HostViewer.load()), uint32_t(GV_PID_Chat.load()),
                            uint32_t(GV_PID_InboxViewer.load())})
            if (id > 1)
                FStarted.push_back(id);
        for (uint32_t id : FStarted)
            end(id);
        GV_PID_PipeBridge = 0;
        GV_PID_HostViewer = 0;
        GV_PID_Chat = 0;
        GV_PID_InboxViewer = 0;
        GV_PIDReViewer = 0;
        // The next test finds no registration of a companion that is gone.
        PollUntil([] { return GV_PipeServer()->clients().entries().empty(); },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(10));
    }

    // Kills a companion this test started and collects it.
    static void end(uint32_t id) {
        if (id <= 1)
            return;
        ::kill(pid_t(id), SIGKILL);
        WaitUntilEnded(id);
        ProcessSpawner::instance()->waitForExit(id, std::chrono::seconds(10));
    }

    uint32_t remember(uint32_t id) {
        FStarted.push_back(id);
        return id;
    }

    const QString& recordsFolder() const { return FRecords; }

    // The argument vector the companion recorded, without its program path; empty until written.
    QStringList recordedArguments(const QString& word, uint32_t id) const {
        QFile file(FRecords + QStringLiteral("/%1-%2.args").arg(word).arg(id));
        QStringList lines;
        const auto done = [&] {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            file.close();
            return !lines.isEmpty();
        };
        PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(15));
        return lines.mid(1);
    }

    static bool registered(CT_ClientType type) {
        return PollUntil([type] { return GV_PipeServer()->GetIdClientType(type) >= 0; },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, std::chrono::seconds(15));
    }

    static inline QString Root;
    ProgramLogCapture FLog;
    QString FUserFolder;
    QString FRecords;
    std::vector<uint32_t> FStarted;
};
