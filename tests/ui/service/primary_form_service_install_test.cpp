// The installation from a real main window logged in at the local service: an installed and
// started service makes the window leave the gateway; a service that cannot start shows its error
// and the window logs in again.

#include "foundation/global_vars.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/test_programs.h"
#include "tests/ui/service/service_folder_handle.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"
#include "ui/service/zandrex_service_control.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class PrimaryFormServiceInstall : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        ProgramFolder = Folder.root() + QStringLiteral("/build");
        ASSERT_TRUE(QDir().mkpath(ProgramFolder) && QDir().mkpath(Folder.root() + QStringLiteral("/opt")));
        ASSERT_TRUE(QFile::copy(TestProgram("zr_service_program_probe"), ProgramFolder + QStringLiteral("/ZandrexRemote")));
        GV_ServiceExeName = QStringLiteral("ZandrexRemoteService");
        GV_PID = int32_t(::getpid());
    }
    void TearDown() override {
        GV_AppTerminating = false;
        GV_AppFileName = QString();
        GV_ProgramFilesPath = QString();
        WindowAtLocalServiceTest::TearDown();
    }

    bool LoggedIn() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return true;
        return false;
    }

    int LoginsAfter(uint64_t mark) {
        int logins = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(mark + 1))
            if (entry.kind == JournalKind::FrameIn &&
                QJsonDocument::fromJson(entry.text.toUtf8()).object().value(QStringLiteral("msg")).toString() == "login")
                ++logins;
        return logins;
    }

    // A window logged in, whose service questions are answered Yes and whose errors are recorded;
    // the running program is the probe in ProgramFolder.
    std::unique_ptr<TPrimaryForm> LoggedInWindow() {
        auto window = std::make_unique<TPrimaryForm>();
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        window->FormCreate(seams);
        window->setCloseSeams({.endProcess = [] {}});
        window->show();
        EXPECT_TRUE(PumpQtUntil([&] { return LoggedIn(); }, 20s)) << "the window never logged in";
        window->setServiceSeams([this](ServiceControlParts& parts) {
            parts.ask = [](const QString&, const QString&, int) { return true; };
            parts.isElevated = [] { return true; };
            parts.showError = [this](const QString& title, const QString& text) { Shown << title + ": " + text; };
            parts.closePipeBridge = [] {};
        });
        GV_AppFileName = ProgramFolder + QStringLiteral("/ZandrexRemote");
        Server.StoredPassword = QStringLiteral("unattended-9");
        return window;
    }

    ServiceFolderHandle Folder;
    QString ProgramFolder;
    RecordingServerHooks Server;  // answers the stored-password question
    QStringList Shown;
};

TEST_F(PrimaryFormServiceInstall, TheInstallingWindowLeavesTheGateway) {
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemoteService"),
                            ProgramFolder + QStringLiteral("/ZandrexRemoteService")));
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow();
    window->serviceControl().InstallaAvviaServizio(true, {});
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('\n').toStdString();
    EXPECT_TRUE(Folder.zandrexServiceRuns());
    EXPECT_TRUE(GV_AppTerminating);
    EXPECT_TRUE(PumpQtUntil([&] { return !LoggedIn(); }, 20s)) << "the local service still sees the window";
}

TEST_F(PrimaryFormServiceInstall, AServiceThatCannotStartIsShownAndTheWindowLogsInAgain) {
    ASSERT_TRUE(WriteWholeFile(ProgramFolder + QStringLiteral("/ZandrexRemoteService"), "not a program\n"));
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow();
    const uint64_t mark = Service.journal().lastSequence();
    window->serviceControl().InstallaAvviaServizio(true, {});
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_FALSE(GV_AppTerminating);
    EXPECT_TRUE(PumpQtUntil([&] { return LoginsAfter(mark) >= 1 && LoggedIn(); }, 20s)) << "the link did not come back";
}

}  // namespace
