#include "ui/update/main_window_update.h"

#include "companions/update/updater_command_line.h"
#include "foundation/global_vars.h"
#include "foundation/program_version.h"
#include "foundation/rebranding_values.h"
#include "foundation/update_package.h"
#include "foundation/zip_class.h"
#include "server/server_part.h"
#include "tests/support/fake_elevation_broker.h"
#include "tests/support/file_helpers.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/update_package_signer.h"
#include "tests/support/web_api_at_local_service.h"
#include "ui/kit/circled_progress_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kPackagePath = QStringLiteral("/packages/ZandrexUpdate.zip");

QString VersionText(int build) {
    return QStringLiteral("%1.%2.%3.%4").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRelease).arg(build);
}

class MainWindowUpdateTest : public ::testing::Test, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        ASSERT_EQ(StartLocalService(), "");
        PointWebApiAtLocalService(Service.port());
        FServer.install();
        GV_ProgramVersion = OwnProgramVersion();
        GV_BetaChannel = false;
        GV_ProgramTempFolder = FTemp.path() + QStringLiteral("/ZandrexRemoteTemp/");
        FDoUpdate.hide();
    }
    void TearDown() override {
        GV_BetaChannel = false;
        GV_LatestVersion = CT_ProgramVersionInfo{};
        GV_UpdateLink = QString();
        GV_ProgramTempFolder = QString();
    }

    void Announce(int build, const char* priority, const char* beta) {
        const ordered_json version = {{"number", VersionText(build).toStdString()}, {"priority", priority},
                                      {"link", Service.apiUrl(kPackagePath).toString().toStdString()},
                                      {"major", std::to_string(kVersionMajor)}, {"minor", std::to_string(kVersionMinor)},
                                      {"release", std::to_string(kVersionRelease)}, {"build", std::to_string(build)},
                                      {"is_beta", beta}, {"date_of_release", "2026-12-01"}};
        Service.onServiceThread([version](LocalServiceCore& core) { core.state().latestVersion = version; });
    }
    // The package (and its signature) the link gives; an empty archive: 404 for both.
    void ServePackage(const QByteArray& archive, const QByteArray& signature) {
        for (const auto& [path, bytes] : {std::pair{kPackagePath, archive}, std::pair{kPackagePath + ".sig", signature}}) {
            const HttpAnswer answer = bytes.isEmpty() ? HttpAnswer{.status = 404, .body = "{}"}
                                                      : HttpAnswer{.body = bytes, .contentType = "application/zip"};
            Service.setOverride("GET", path, answer);
            HttpAnswer head = answer;
            head.headOnly = true;
            Service.setOverride("HEAD", path, head);
        }
    }
    // A package of ours: an updater and a program file, AES-256 with the package password.
    QByteArray MakePackage() {
        QTemporaryDir staging;
        WriteWholeFile(staging.filePath(kUpdaterFileName), "#!/bin/sh\n");
        WriteWholeFile(staging.filePath("ZandrexRemote"), "new program");
        QString error;
        TZIP_CLASS().ZipFolder({.sFolderToZip = staging.path(), .sZipFile = FTemp.filePath("made.zip"),
                                .sPassword = kUpdatePackagePassword},
                               error);
        return ReadWholeFile(FTemp.filePath("made.zip"));
    }
    std::unique_ptr<TMainWindowUpdate> MakeUpdate() {
        return std::make_unique<TMainWindowUpdate>(
            MainWindowUpdateWidgets{.scGPLabel_MessageUpdate = &FMessage,
                                    .scGPCircledProgressBar_Update = &FProgress,
                                    .scGPPanel_ButtonUpdate = &FPanel,
                                    .scGPButton_Update = &FUpdateButton,
                                    .scGPButton_DoUpdate = &FDoUpdate},
            MainWindowUpdateCalls{.disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { FDisconnects.push_back(reason); },
                                  .updateAppState = [this](CT_TClientState state) { FStates.push_back(state); },
                                  .broker = &FBroker});
    }

    ServerPart FServer;
    QTemporaryDir FTemp;
    QLabel FMessage{QStringLiteral("Checking for updates")};
    CircledProgressBar FProgress;
    QWidget FPanel;
    QPushButton FUpdateButton{QStringLiteral("Update")};
    QPushButton FDoUpdate{QStringLiteral("New version")};
    FakeElevationBroker FBroker;
    std::vector<CT_TReasonsToDisconnect> FDisconnects;
    std::vector<CT_TClientState> FStates;
};

}  // namespace

TEST_F(MainWindowUpdateTest, TheStatusLeavesCheckingForEachAnnouncedVersion) {
    const QString upToDate = GF_GetProgramName() + " is up to date";
    const struct {
        int build;
        const char* priority;
        const char* beta;
        bool betaChannel;
        QString status;
        QString button;
        bool newVersionShown;
    } rows[] = {
        {kVersionBuild + 1, "1", "1", false, "Version " + VersionText(kVersionBuild + 1) + " (01/12/2026) available (Beta)", "Update", true},
        {kVersionBuild + 1, "1", "0", false, "Version " + VersionText(kVersionBuild + 1) + " (01/12/2026) available (mandatory)", "Update", true},
        {kVersionBuild + 1, "0", "0", false, "Version " + VersionText(kVersionBuild + 1) + " (01/12/2026) available (recommended)", "Update", true},
        {kVersionBuild - 1, "0", "0", false, "Version " + VersionText(kVersionBuild - 1) + " (01/12/2026) available (recommended)", "Downgrade", false},
        {kVersionBuild - 1, "0", "0", true, upToDate, "Update", false},
        {kVersionBuild, "1", "0", false, upToDate, "Update", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status.toStdString());
        Announce(row.build, row.priority, row.beta);
        GV_BetaChannel = row.betaChannel;
        FDoUpdate.hide();
        FUpdateButton.setText("Update");
        FMessage.setText("Checking for updates");
        MakeUpdate()->RefreshUpdateStatus();
        EXPECT_EQ(FMessage.text(), row.status);
        EXPECT_EQ(FUpdateButton.text(), row.button);
        EXPECT_EQ(FDoUpdate.isHidden(), !row.newVersionShown);
        EXPECT_EQ(FPanel.width() > 0, row.status != upToDate);
        EXPECT_EQ(FProgress.Value(), 100);
    }
}

TEST_F(MainWindowUpdateTest, UpdateThenRelaunchStartsTheUpdaterWithTheQuotedArguments) {
    Announce(kVersionBuild + 1, "0", "0");
    const QByteArray package = MakePackage();
    ServePackage(package, UpdatePackageSigner::SignWithBuildKey(package));
    GV_sCurrentLanguageName = QStringLiteral("English");
    auto update = MakeUpdate();
    update->RefreshUpdateStatus();
    FBroker.answer = FakeElevationBroker::Answer::Dismiss;
    update->scGPButton_UpdateClick();
    EXPECT_EQ(FMessage.text(), "Nearly up-to-date! Relaunch " + GF_GetProgramName() + " to finish update");
    EXPECT_EQ(FUpdateButton.text(), "Relaunch");
    EXPECT_TRUE(FBroker.requests.isEmpty());

    update->scGPButton_UpdateClick();
    ASSERT_EQ(FBroker.requests.size(), 1);
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + "/";
    EXPECT_EQ(FBroker.requests[0].program, QDir(GV_ProgramTempFolder.get()).filePath(
                                               QDate::currentDate().toString("yyyyMMdd") + "ZA/" + kUpdaterFileName));
    EXPECT_EQ(FBroker.requests[0].arguments,
              (QStringList{folder, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), "3", "1", "show", "0",
                           "ZandrexService", GV_ServiceExeName.get(), "0", "English"}));
    EXPECT_TRUE(FDisconnects.empty());
}

TEST_F(MainWindowUpdateTest, AFailedFetchShowsWhyAndTheSilentUpdateStaysConnected) {
    Announce(kVersionBuild + 1, "0", "0");
    const QByteArray package = MakePackage();
    const struct {
        const char* what;
        QByteArray archive, signature;
        const char* status;
    } rows[] = {
        {"no package", {}, {}, "There were errors in the download. Unable to proceed with the update."},
        {"another key", package, UpdatePackageSigner::Sign(package, UpdatePackageSigner::ForeignKey().get()),
         "There were errors in the update of "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ServePackage(row.archive, row.signature);
        auto update = MakeUpdate();
        update->RefreshUpdateStatus();
        update->scGPButton_UpdateClick();
        EXPECT_TRUE(FMessage.text().startsWith(row.status)) << FMessage.text().toStdString();
        EXPECT_TRUE(FMessage.text().contains("Update failed: ")) << FMessage.text().toStdString();
        EXPECT_EQ(FUpdateButton.text(), "Update");
        EXPECT_TRUE(FUpdateButton.isEnabled());

        update->RunSilentUpdate();
        EXPECT_TRUE(FDisconnects.empty());
        EXPECT_TRUE(FStates.empty());
        EXPECT_TRUE(FBroker.requests.isEmpty());
    }
}

TEST_F(MainWindowUpdateTest, TheSilentUpdateLeavesTheGatewayOnlyWithTheUpdaterReady) {
    Announce(kVersionBuild + 1, "0", "0");
    const QByteArray package = MakePackage();
    ServePackage(package, UpdatePackageSigner::SignWithBuildKey(package));
    FBroker.answer = FakeElevationBroker::Answer::Dismiss;
    MakeUpdate()->RunSilentUpdate();
    EXPECT_EQ(FDisconnects, std::vector{CT_TReasonsToDisconnect::toUpdate});
    EXPECT_EQ(FStates, std::vector{CT_TClientState::Disconnected});
    EXPECT_EQ(FBroker.requests.size(), 1);
}

TEST(UpdaterCommandLine, BothRoadsQuoteAsTheyMustWithAndWithoutRebranding) {
    UpdaterCommandFacts facts{.programFolder = "/opt/zandrex remote/", .programFile = "ZandrexRemote",
                              .startedByService = false, .serviceName = "ZandrexService",
                              .serviceExeName = "ZandrexRemoteService", .languageName = "English"};
    EXPECT_EQ(ConsoleUpdaterParameters(facts),
              R"( "/opt/zandrex remote/"  "ZandrexRemote" 3 1 show 0 ZandrexService ZandrexRemoteService)");
    EXPECT_EQ(MainWindowUpdaterParameters(facts),
              R"( "/opt/zandrex remote/"  "ZandrexRemote" "3" "1" "show" "0" "ZandrexService" "ZandrexRemoteService" "0" "English")");
    facts.startedByService = true;
    facts.rebrandingAU = "acme";
    EXPECT_EQ(ConsoleUpdaterParameters(facts),
              R"( "/opt/zandrex remote/"  "ZandrexRemote" 3 1 show 1 ZandrexService ZandrexRemoteService "acme" )");
    EXPECT_EQ(MainWindowUpdaterParameters(facts),
              R"( "/opt/zandrex remote/"  "ZandrexRemote" "3" "1" "show" "1" "ZandrexService" "ZandrexRemoteService" "acme"  "English")");
}

TEST_F(MainWindowUpdateTest, ASecondUpdateOrderedDuringAFetchStartsNoSecondOne) {
    Announce(kVersionBuild + 1, "0", "0");
    const QByteArray package = MakePackage();
    ServePackage(package, UpdatePackageSigner::SignWithBuildKey(package));
    FBroker.answer = FakeElevationBroker::Answer::Dismiss;
    auto update = MakeUpdate();
    // The server's second "update" arrives while the first one's waits run the events.
    bool ordered = false;
    QTimer::singleShot(50, [&] {
        ordered = true;
        update->RunSilentUpdate();
    });
    update->RunSilentUpdate();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(FBroker.requests.size(), 1);
    EXPECT_EQ(FDisconnects.size(), 1u);
}
