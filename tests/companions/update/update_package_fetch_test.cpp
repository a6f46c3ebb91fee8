#include "companions/update/update_package_fetch.h"

#include "foundation/update_package.h"
#include "server/network_settings.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/update_package_signer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace {

class UpdatePackageFetch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FService.started());
        SharedNetworkSettings::setProgramFolderForTests(QFileInfo(FService.sconfFile()).absolutePath());
        ASSERT_TRUE(CreatePrivateFolders(QFileInfo(Target()).absolutePath()));
    }
    void TearDown() override { SharedNetworkSettings::setProgramFolderForTests(QString()); }

    // Serves a package holding the updater under `name`, signed with the build's key.
    bool ServeSignedPackage(const QString& name) {
        const QString updater = FTemp.filePath(QString::fromLatin1(kUpdaterFileName));
        const QString archive = FTemp.filePath(QStringLiteral("made.zip"));
        if (!WriteWholeFile(updater, "new updater"))
            return false;
        const FinishedChild zip =
            RunChildToEnd(QStringLiteral("zip"), QStringList{"-q", "-j", "-P", kUpdatePackagePassword, archive, updater});
        const QByteArray bytes = ReadWholeFile(archive);
        return zip.exitCode == 0 && Serve(name, bytes) &&
               Serve(name + QString::fromLatin1(kUpdateSignatureSuffix), UpdatePackageSigner::SignWithBuildKey(bytes));
    }
    bool Serve(const QString& name, const QByteArray& bytes) {
        const QString source = FTemp.filePath("served-" + name);
        return WriteWholeFile(source, bytes) && FService.servePackage(name, source);
    }
    QString Target() const { return FTemp.filePath("ZandrexRemoteTemp/20261215ZA/pkg.zip"); }

    LocalServiceProgram FService{qEnvironmentVariable("ZR_BUILD_BIN")};
    QTemporaryDir FTemp;
};

// What the window sees of a fetch: the steps in order, and its own events running while the
// package is downloaded and unpacked (the fetch runs on the window's thread).
struct SeenByTheWindow {
    std::vector<UpdateFetchStep> steps;
    bool eventRanDuringTheFetch = false;

    UpdateFetchDisplay display() {
        return {.step = [this](UpdateFetchStep step) { steps.push_back(step); }, .progress = [](int) {}};
    }
};

TEST_F(UpdatePackageFetch, APackageIsFetchedAndUnpackedWithTheCallersEventsRunning) {
    ASSERT_TRUE(ServeSignedPackage(QStringLiteral("pkg.zip")));
    SeenByTheWindow window;
    QTimer::singleShot(0, [&window] { window.eventRanDuringTheFetch = true; });
    const UpdateFetchOutcome outcome = FetchUpdatePackage(FService.packageLink(QStringLiteral("pkg.zip")), Target(), window.display());
    EXPECT_FALSE(outcome.downloadFailed);
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(ReadWholeFile(UpdaterPathBeside(Target())), "new updater");
    EXPECT_EQ(window.steps,
              (std::vector<UpdateFetchStep>{UpdateFetchStep::Downloading, UpdateFetchStep::Downloaded, UpdateFetchStep::Unpacking}));
    EXPECT_TRUE(window.eventRanDuringTheFetch);
}

TEST_F(UpdatePackageFetch, AMissingPackageEndsTheFetchAsADownloadFailure) {
    SeenByTheWindow window;
    const UpdateFetchOutcome outcome =
        FetchUpdatePackage(FService.packageLink(QStringLiteral("absent.zip")), Target(), window.display());
    EXPECT_TRUE(outcome.downloadFailed);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_EQ(window.steps, std::vector<UpdateFetchStep>{UpdateFetchStep::Downloading});
}

}  // namespace
