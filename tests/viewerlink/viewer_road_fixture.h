#pragma once
// The road of a host's frames to its desktop viewer, as the program runs it: a hub logged in to
// the local service hands the frames through the dispatcher to the relay, whose viewer-links port
// is the real one. The desktop viewer and the chat are the companion stand-in, written out of the
// test program's resources under their companion folders, started by the program's own starts;
// the process's pipe server listens for the chat during each test. Each test has its own records folder; every
// viewer a test started is killed when it ends.

#include "companions/chat_messages.h"
#include "companions/companion_files.h"
#include "companions/companion_starts.h"
#include "companions/pipe_server.h"
#include "foundation/session_user_info.h"
#include "platform/data_roots.h"
#include "tests/server/relay_hub_fixture.h"
#include "tests/support/process_data_root.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/web_api_at_local_service.h"
#include "viewerlink/desktop_viewer_links.h"
#include "viewerlink/viewer_link_hooks.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

// Moves the test's clock on with real time, for a viewer that takes real seconds to listen.
class RealTimeClockDriver {
public:
    explicit RealTimeClockDriver(ManualClock& clock)
        : FThread([&clock](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  clock.advance(std::chrono::milliseconds(20));
              }
          }) {}

private:
    std::jthread FThread;
};

class ViewerRoadTest : public RelayHubTest {
protected:
    static void SetUpTestSuite() {
        Root = UseProcessDataRoot();
    }

    void SetUp() override {
        RelayHubTest::SetUp();
        // Per test: its sender thread sleeps on the test's clock, which goes with the test.
        GF_StartAndConfigurePipeServer();
        ASSERT_NE(GV_PipeServer(), nullptr);
        PointWebApiAtLocalService(Service.port());
        GV_DebugViewerPID = 0;
        GV_ConnectionAttemptInProgress = false;
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        UserFolder = Root + QLatin1Char('/') + name + QStringLiteral("/user/");
        Records = Root + QLatin1Char('/') + name + QStringLiteral("/records");
        QDir().mkpath(Records);
        qputenv("ZR_COMPANION_RECORDS", Records.toLocal8Bit());
        qunsetenv("ZR_COMPANION_SCRIPT_DESKVIEWER");
        SetCompanionFolders(UserFolder, true);
        GV_AppFileName = QStringLiteral("/opt/zandrex/ZandrexRemote");
        GV_sCurrentLanguageName = QStringLiteral("Italiano");
        GV_VersionFull = QStringLiteral("4.8.0.1");
        GV_bIsRebranded = false;
        GV_StartedAsService = false;
        GV_IsRunningAsSystem = false;
        GV_IDRemote = QString();
        ASSERT_TRUE(CompanionFiles::prepare(CompanionProgram::DesktopViewer));
        Links = std::make_unique<DesktopViewerLinks>(MakeParts());
        ViewerPort = Links.get();
        InstallViewerLinkHooks(*Links, GV_PipeServer());
        LogInThroughTheRelay(Control);
    }

    void TearDown() override {
        Log.ShowIfTestFailed();
        RemoveViewerLinkHooks(GV_PipeServer());
        RelayHubTest::TearDown();
        Links.reset();
        GF_StopPipeServer();
        for (uint32_t pid : StartedViewers())
            if (pid > 1)
                ::kill(pid_t(pid), SIGKILL);
        if (GV_PID_Chat.load() > 1)
            ::kill(pid_t(GV_PID_Chat.load()), SIGKILL);
        GV_PID_Chat = 0;
        GV_DebugViewerPID = 0;
        GV_ConnectionAttemptInProgress = false;
        qunsetenv("ZR_COMPANION_SCRIPT_DESKVIEWER");
    }

    virtual DesktopViewerLinksParts MakeParts() {
        return DesktopViewerLinksParts{
            .startViewer = [this](const QString& hostId, const QString& device) {
                const uint32_t pid = GF_StartZRDesktopViewer(hostId, device, false);
                std::lock_guard lock(FStartedLock);
                FStarted.push_back(pid);
                return pid;
            },
            .programFolder = ProgramFolder.path(),
            .mainWindowId = [] { return uint64_t(0x2a00007); },
        };
    }

    std::vector<uint32_t> StartedViewers() const {
        std::lock_guard lock(FStartedLock);
        return FStarted;
    }

    // A host logged in to the service, granted to us, and the target of the current attempt.
    std::unique_ptr<ScriptedSignallingClient> TargetHost(TZRTCVideoQualty quality = VQ_Medium) {
        auto host = Installation();
        Service.grant(OwnId, host->id());
        GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
            attempt.IdTHost = host->id();
            attempt.Password = QStringLiteral("secret-1234");
            attempt.Hashed_Password = QStringLiteral("0");
            attempt.VideoQuality = quality;
            attempt.ResponceReceived = false;
        });
        return host;
    }

    // Every line the viewer with that process id received, in order.
    QStringList ViewerLines(uint32_t pid) const {
        const QString text = QString::fromUtf8(ReadWholeFile(Records + QStringLiteral("/DESKVIEWER-%1.jsonl").arg(pid)));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList ViewerArguments(uint32_t pid) const {
        const QString text = QString::fromUtf8(ReadWholeFile(Records + QStringLiteral("/DESKVIEWER-%1.args").arg(pid)));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    }
    bool AwaitViewerLines(uint32_t pid, qsizetype count, std::chrono::milliseconds timeout = kSignallingWait) {
        return PumpUntil([&] { return ViewerLines(pid).size() >= count; }, timeout);
    }
    // The viewer got its greeting, pointing it straight at the local address, then each of the
    // host's frames `sent` as the host sent them.
    ::testing::AssertionResult GreetedDirectlyThenForwarded(uint32_t pid, const QStringList& sent) {
        if (!AwaitViewerLines(pid, 1 + sent.size()))
            return ::testing::AssertionFailure() << ViewerLines(pid).join(QLatin1Char('\n')).toStdString();
        const QStringList lines = ViewerLines(pid);
        if (!lines[0].startsWith(QStringLiteral(R"({"command":"HELLO",)")) ||
            !lines[0].contains(QStringLiteral(R"("URL":"127.0.0.1")")))
            return ::testing::AssertionFailure() << "greeting: " << lines[0].toStdString();
        if (lines.mid(1) != sent)
            return ::testing::AssertionFailure() << "frames: " << lines.mid(1).join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }

    static bool ProcessRuns(uint32_t pid) {
        const QString status = QString::fromUtf8(ReadWholeFile(QStringLiteral("/proc/%1/stat").arg(pid)));
        // Gone, or a zombie waiting to be collected.
        return !status.isEmpty() && !status.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('Z'));
    }

    ProgramLogCapture Log;
    static inline QString Root;
    QString UserFolder;
    QString Records;
    std::unique_ptr<DesktopViewerLinks> Links;

private:
    mutable std::mutex FStartedLock;
    std::vector<uint32_t> FStarted;
};
