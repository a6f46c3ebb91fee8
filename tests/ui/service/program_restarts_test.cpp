// The restarts from the main window: the administrator restart's result table (asking again for
// 1 and 2), the plain and the service-started restart keeping the automatic password, the
// operator log-off, and the log export opening its folder.

#include "foundation/global_vars.h"
#include "foundation/log_export.h"
#include "foundation/program_restart.h"
#include "ui/kit/toggle_switch.h"
#include "ui/service/program_restarts.h"

#include <gtest/gtest.h>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kLeaveToRestart = QStringLiteral("DisconnectFromGateway(%1)").arg(int(CT_TReasonsToDisconnect::toRestart));

class ProgramRestartsTest : public ::testing::Test {
protected:
    void TearDown() override {
        GV_StartedAsService = false;
        GV_HostPasswordType = QString();
        GV_ProgramDataFolder = QString();
    }

    ProgramRestartParts RecordingParts() {
        return {.ask = [this](const QString& title, const QString& text) {
                    Calls << QStringLiteral("ask ") + title + QStringLiteral(": ") + text;
                    return Yes;
                },
                .showWarning = [this](const QString& title, const QString& text) {
                    Calls << QStringLiteral("warn ") + title + QStringLiteral(": ") + text;
                },
                .disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) {
                    Calls << QStringLiteral("DisconnectFromGateway(%1)").arg(int(reason));
                    return true;
                },
                .keepAutomaticPassword = [this] { Calls << QStringLiteral("keep password"); },
                .restartProgram = [this] { Calls << QStringLiteral("restart"); },
                .showWallpaper = [this] { Calls << QStringLiteral("wallpaper"); },
                .closePipeBridge = [this] { Calls << QStringLiteral("closePipe"); },
                .endProcess = [this](int code) { Calls << QStringLiteral("exit %1").arg(code); },
                .restartAsAdministrator = [this](uint32_t& error) {
                    error = 1326;
                    Calls << QStringLiteral("credentials");
                    return Results.isEmpty() ? int32_t(kAdminRestartCancelled) : Results.takeFirst();
                },
                .exportLogs = [this](const QString& folder) {
                    Calls << QStringLiteral("export ") + folder;
                    return QDir().mkpath(folder) && Exported;
                },
                .openFolder = [this](const QString& folder) { Calls << QStringLiteral("open ") + folder; },
                .bringToFront = [this] { Calls << QStringLiteral("front"); },
                .saveSettings = [this] { Calls << QStringLiteral("save with operator switch %1").arg(OperatorSwitch.isChecked()); }};
    }

    ToggleSwitch OperatorSwitch;
    QStringList Calls;
    QList<int32_t> Results;
    bool Yes = true;
    bool Exported = true;
};

TEST_F(ProgramRestartsTest, TheAdministratorRestartAnswersEachResult) {
    struct Case {
        const char* what;
        QList<int32_t> results;
        QStringList calls;
    };
    const QString credentials = QStringLiteral("credentials");
    const Case cases[] = {
        {"started: leaves and ends with 0", {kAdminRestartStarted},
         {credentials, "keep password", kLeaveToRestart, "closePipe", "exit 0"}},
        {"not an administrator, then wrong credentials, then cancelled",
         {kAdminRestartNotAdministrator, kAdminRestartLogonFailed, kAdminRestartCancelled},
         {credentials, "warn Warning: The entered user is not an administrator user", credentials,
          "warn Warning: The entered credentials are incorrect", credentials}},
        {"wrong credentials, then right ones", {kAdminRestartLogonFailed, kAdminRestartStarted},
         {credentials, "warn Warning: The entered credentials are incorrect", credentials, "keep password", kLeaveToRestart,
          "closePipe", "exit 0"}},
        {"an exception stops", {kAdminRestartException}, {credentials, "warn Warning: Generic error"}},
        {"cancelled stops", {kAdminRestartCancelled}, {credentials}},
        {"a failed start stops", {kAdminRestartStartFailed},
         {credentials, "warn Warning: The program cannot be started as an administrator"}},
    };
    GV_HostPasswordType = QStringLiteral("A");
    for (const Case& c : cases) {
        Calls.clear();
        Results = c.results;
        ProgramRestarts restarts(nullptr, &OperatorSwitch, RecordingParts());
        restarts.RestartProgramToAdministrativeUser();
        EXPECT_EQ(Calls, c.calls) << c.what;
    }
}

TEST_F(ProgramRestartsTest, ARestartKeepsOnlyTheAutomaticPassword) {
    struct Case {
        const char* what;
        const char* passwordType;
        bool startedAsService;
        QStringList calls;
    };
    const Case cases[] = {
        {"automatic password, user mode", "A", false, {"keep password", kLeaveToRestart, "restart"}},
        {"custom password, user mode", "C", false, {kLeaveToRestart, "restart"}},
        {"started by the service: it starts the program again", "A", true,
         {"keep password", kLeaveToRestart, "wallpaper", "closePipe", "exit 0"}},
    };
    for (const Case& c : cases) {
        Calls.clear();
        GV_HostPasswordType = QString::fromLatin1(c.passwordType);
        GV_StartedAsService = c.startedAsService;
        ProgramRestarts restarts(nullptr, &OperatorSwitch, RecordingParts());
        restarts.RebootZandrexRemote();
        EXPECT_EQ(Calls, c.calls) << c.what;
    }
}

TEST_F(ProgramRestartsTest, TheRestartButtonAsksFirst) {
    ProgramRestarts restarts(nullptr, &OperatorSwitch, RecordingParts());
    Yes = false;
    restarts.RestartClick();
    EXPECT_EQ(Calls, QStringList{"ask Warning: Do you want to restart Zandrex Remote?"});
    Yes = true;
    Calls.clear();
    restarts.RestartClick();
    EXPECT_EQ(Calls.value(1), kLeaveToRestart);
    EXPECT_EQ(Calls.back(), "restart");
}

TEST_F(ProgramRestartsTest, TheOperatorLogOffMovesToTheMainThread) {
    OperatorSwitch.setChecked(true);
    ProgramRestarts restarts(nullptr, &OperatorSwitch, RecordingParts());
    std::thread caller([&] { restarts.AutoLogoff(); });
    caller.join();
    EXPECT_TRUE(Calls.isEmpty()) << "queued, not done on the caller's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(Calls, (QStringList{"front", "save with operator switch 0"}));
}

TEST_F(ProgramRestartsTest, ExportLogsMakesTheArchiveInExportedAndOpensTheFolder) {
    QTemporaryDir data;
    GV_ProgramDataFolder = data.path() + u'/';
    const QString exported = data.path() + QStringLiteral("/Exported/");
    ProgramRestarts restarts(nullptr, &OperatorSwitch, RecordingParts());
    Exported = false;
    restarts.ExportLogsClick();
    EXPECT_EQ(Calls, QStringList{"export " + exported}) << "a failed export opens nothing";

    // The real archive this time.
    Calls.clear();
    QTemporaryDir logs;
    GV_ProgramLogPath = logs.path() + u'/';
    QFile log(logs.filePath(QStringLiteral("ZandrexRemote.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write("a line\n") > 0);
    log.close();
    ProgramRestartParts parts = RecordingParts();
    parts.exportLogs = {};
    ProgramRestarts real(nullptr, &OperatorSwitch, parts);
    real.ExportLogsClick();
    GV_ProgramLogPath = QString();
    EXPECT_EQ(Calls, QStringList{"open " + exported});
    EXPECT_EQ(QDir(exported).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 1);
}

}  // namespace
