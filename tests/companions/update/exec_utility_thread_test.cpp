#include "companions/update/exec_utility_thread.h"
#include "foundation/update_package.h"
#include "server/network_settings.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/update_package_signer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs the worker as its callers do: started, polled with the thread's events running; the
// progress values seen on the way.
std::vector<int> RunToEnd(TExecUtilityThread& worker) {
    std::vector<int> progress;
    worker.Start();
    while (!worker.bTerminated()) {
        progress.push_back(worker.PercProgress());
        QThread::msleep(20);
    }
    progress.push_back(worker.PercProgress());
    return progress;
}

class ExecUtilityThread : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FService.started());
        SharedNetworkSettings::setProgramFolderForTests(QFileInfo(FService.sconfFile()).absolutePath());
    }
    void TearDown() override { SharedNetworkSettings::setProgramFolderForTests(QString()); }

    bool Serve(const QString& name, const QByteArray& bytes, QJsonObject options = {}) {
        const QString source = FTemp.filePath("served-" + name);
        return WriteWholeFile(source, bytes) && FService.servePackage(name, source, options);
    }
    QString Link(const QString& name) const {
        return FService.packageLink(name);
    }
    QString Target() const { return FTemp.filePath("ZandrexRemoteTemp/20261215ZA/pkg.zip"); }

    LocalServiceProgram FService{qEnvironmentVariable("ZR_BUILD_BIN")};
    QTemporaryDir FTemp;
};

}  // namespace

TEST_F(ExecUtilityThread, PlainChunkedAndCompressedAnswersArriveWholeWithProgressWithinBounds) {
    // Compressible, so that the compressed answer is far shorter than what it decodes to.
    const QByteArray bytes = SeededRandomBytes(200000, 1) + QByteArray(3'000'000, 'z');
    const struct {
        const char* name;
        QJsonObject options;
    } rows[] = {{"plain", {}}, {"chunked", {{"chunked", true}}}, {"gzip", {{"gzip", true}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Serve(row.name, bytes, row.options));
        const uint64_t before = FService.lastSequence();
        TExecUtilityThread worker(oDownloadUpdate);
        worker._sLocalFileFullPath = Target();
        worker._sRemoteFileUrl = Link(row.name);
        const std::vector<int> progress = RunToEnd(worker);
        EXPECT_TRUE(worker.sReturnedError().isEmpty()) << worker.sReturnedError().toStdString();
        EXPECT_TRUE(worker.bResult());
        EXPECT_EQ(ReadWholeFile(Target()), bytes);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GE(*std::min_element(progress.begin(), progress.end()), 0);
        EXPECT_EQ(progress.back(), 100);

        const QJsonArray requests = FService.journal(before);
        QStringList verbs;
        for (const QJsonValue& entry : requests)
            if (entry["kind"] == "request")
                verbs << entry["verb"].toString() + " " + entry["path"].toString();
        EXPECT_EQ(verbs, (QStringList{"HEAD /packages/" + QString(row.name), "GET /packages/" + QString(row.name)}));
        const QJsonArray headers = requests.last()["headers"].toArray();
        QStringList lines;
        for (const QJsonValue& header : headers)
            lines << header[0].toString().toLower() + ": " + header[1].toString();
        EXPECT_TRUE(lines.contains("user-agent: ZandrexRemote")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("accept: text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"));
    }
}

TEST_F(ExecUtilityThread, AMissingCutOrUntrustedDownloadFailsAndLeavesNoFile) {
    ASSERT_TRUE(Serve("cut", SeededRandomBytes(500000, 2), {{"cut_at", 100000}}));
    ASSERT_TRUE(Serve("whole", SeededRandomBytes(1000, 3)));
    ASSERT_TRUE(CreatePrivateFolders(QFileInfo(Target()).absolutePath()));
    const struct {
        QString link;
        bool trustService;
    } rows[] = {{Link("absent"), true}, {Link("cut"), true}, {QString(), true}, {Link("whole"), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link.toStdString() + (row.trustService ? "" : " without the service's CA"));
        SharedNetworkSettings::setProgramFolderForTests(row.trustService ? QFileInfo(FService.sconfFile()).absolutePath()
                                                                         : FTemp.path());
        ASSERT_TRUE(WriteWholeFile(Target(), "an older package of the same name"));
        TExecUtilityThread worker(oDownloadUpdate);
        worker._sLocalFileFullPath = Target();
        worker._sRemoteFileUrl = row.link;
        RunToEnd(worker);
        EXPECT_FALSE(worker.sReturnedError().isEmpty());
        EXPECT_FALSE(worker.bResult());
        EXPECT_FALSE(QFileInfo::exists(Target()));
    }
}

TEST_F(ExecUtilityThread, UnpackingNeedsTheSignatureAndDeletesTheArchive) {
    const QString folder = QFileInfo(Target()).absolutePath();
    ASSERT_TRUE(CreatePrivateFolders(folder));
    ASSERT_TRUE(WriteWholeFile(FTemp.filePath("updater.txt"), "new updater"));
    // -j stores the file under its bare name, as the package carries it.
    const FinishedChild zip = RunChildToEnd(QStringLiteral("zip"), QStringList{"-q", "-j", "-P", kUpdatePackagePassword, Target(), FTemp.filePath("updater.txt")});
    ASSERT_EQ(zip.exitCode, 0) << zip.errors;
    const QByteArray archive = ReadWholeFile(Target());

    const QByteArray good = UpdatePackageSigner::SignWithBuildKey(archive);
    for (const QByteArray& signature : {UpdatePackageSigner::Sign(archive, UpdatePackageSigner::ForeignKey().get()), good}) {
        ASSERT_TRUE(WriteWholeFile(Target(), archive));
        ASSERT_TRUE(WriteWholeFile(Target() + ".sig", signature));
        TExecUtilityThread worker(oUnzipUpdater);
        worker._zip_file = Target();
        worker._signature_file = Target() + ".sig";
        worker._dest_folder = folder;
        worker._zip_password = kUpdatePackagePassword;
        RunToEnd(worker);
        EXPECT_EQ(worker.sReturnedError().isEmpty(), signature == good) << worker.sReturnedError().toStdString();
        EXPECT_EQ(QFileInfo::exists(folder + "/updater.txt"), signature == good);
        EXPECT_FALSE(QFileInfo::exists(Target()));
        EXPECT_FALSE(QFileInfo::exists(Target() + ".sig"));
    }
    EXPECT_EQ(ReadWholeFile(folder + "/updater.txt"), "new updater");
}
