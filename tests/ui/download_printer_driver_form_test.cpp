// The driver's download window against the local service program serving the driver's package
// and its signature: downloaded, checked, unpacked, deleted and its setup run into a spooler of the
// test's own; a missing, cut, unsigned, tampered or corrupt package shows the error box or logs,
// leaves nothing behind and starts no setup.

#include "ui/download_printer_driver_form.h"

#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_cups.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/update_package_signer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct ShownError {
    QString title;
    QString text;
    QStringList arguments;
    int delayMs = 0;
};

class DownloadPrinterDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FService.started());
        SharedNetworkSettings::setProgramFolderForTests(QFileInfo(FService.sconfFile()).absolutePath());
        GV_ProgramTempFolder = FTemp.filePath(QStringLiteral("ZandrexRemoteTemp/"));
    }
    void TearDown() override {
        SharedNetworkSettings::setProgramFolderForTests(QString());
        GV_ProgramTempFolder = QString();
    }

    bool Serve(const QString& name, const QByteArray& bytes, QJsonObject options = {}) {
        const QString source = FTemp.filePath("served-" + name);
        return WriteWholeFile(source, bytes) && FService.servePackage(name, source, options);
    }
    // The package and, beside it, its signature by `key` (the build's key when none is given).
    bool ServeSigned(const QString& name, const QByteArray& bytes, QJsonObject options = {}, EVP_PKEY* key = nullptr) {
        const QByteArray signature = key ? UpdatePackageSigner::Sign(bytes, key) : UpdatePackageSigner::SignWithBuildKey(bytes);
        return !signature.isEmpty() && Serve(name, bytes, options) && Serve(name + QStringLiteral(".sig"), signature);
    }
    QString Link(const QString& name) const {
        return FService.packageLink(name);
    }
    QString Archive() const { return GV_ProgramTempFolder.get() + QStringLiteral("PrinterDriver.zip"); }

    // Shows the window for the link and waits until it has closed (and freed itself).
    bool RunWindow(const QString& link, DownloadPrinterDriverParts parts) {
        parts.showError = [this](const QString& title, const QString& text, const QStringList& arguments, int delayMs) {
            FErrors.push_back({title, text, arguments, delayMs});
        };
        QPointer<TFDownloadPrinterDriver> form = new TFDownloadPrinterDriver(nullptr, std::move(parts));
        form->SetLink(link);
        form->show();
        return PumpQtUntil([&] { return form.isNull(); }, 120s);
    }

    LocalServiceProgram FService{qEnvironmentVariable("ZR_BUILD_BIN")};
    QTemporaryDir FTemp;
    std::vector<ShownError> FErrors;
};

TEST(DriverDownloadProgress, ThePercentageShowsOnlyWithAKnownLength) {
    const struct {
        qint64 received;
        qint64 total;
        const char* text;
    } rows[] = {{0, 200, "Downloading driver setup 0%"},   {101, 200, "Downloading driver setup 51%"},
                {200, 200, "Downloading driver setup 100%"}, {300, 200, "Downloading driver setup 100%"},
                {5000, -1, ""},                              {0, 0, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(DriverDownloadProgressText(row.received, row.total), QString::fromLatin1(row.text)) << row.received << "/" << row.total;
}

TEST_F(DownloadPrinterDriver, TheServedPackageIsUnpackedDeletedAndItsSetupMakesTheQueue) {
    QTemporaryDir machine;
    PrivateCups cups{{QStringLiteral("ZANDREX_DATA_ROOT=") + machine.path()}};
    ASSERT_TRUE(cups.started());
    // The setup inherits the program's environment: it reaches the test's spooler, and installs
    // below the test's data root.
    const ScopedEnvironment server("CUPS_SERVER", cups.socketPath().toStdString());
    const ScopedEnvironment serverBin("CUPS_SERVERBIN", cups.serverBinPath().toStdString());
    const ScopedEnvironment root("ZANDREX_DATA_ROOT", machine.path().toStdString());
    ASSERT_TRUE(ServeSigned(QStringLiteral("SetupRemotePrinter.zip"), ReadWholeFile(QStringLiteral(ZR_REMOTE_PRINTER_PACKAGE))));

    ASSERT_TRUE(RunWindow(Link(QStringLiteral("SetupRemotePrinter.zip")), {}));
    EXPECT_TRUE(FErrors.empty());
    EXPECT_FALSE(QFileInfo::exists(Archive()));
    EXPECT_FALSE(QFileInfo::exists(Archive() + QStringLiteral(".sig")));
    EXPECT_TRUE(QFileInfo(GV_ProgramTempFolder.get() + QStringLiteral("SetupVARivozov")).isFile());
    const bool queueMade = PollUntil(
        [&] { return cups.run(QStringLiteral("lpstat"), {QStringLiteral("-v"), QStringLiteral("DuvareDeridoVaderav")}).exitCode == 0; },
        [] { std::this_thread::sleep_for(200ms); }, 60s);
    EXPECT_TRUE(queueMade) << cups.errorLog();
    EXPECT_TRUE(QFileInfo(machine.path() + QStringLiteral("/opt/Remote Printer/VARivozov")).isExecutable());
}

TEST_F(DownloadPrinterDriver, AMissingCutUnsignedTamperedOrCorruptPackageLeavesNothingAndStartsNoSetup) {
    const QByteArray package = ReadWholeFile(QStringLiteral(ZR_REMOTE_PRINTER_PACKAGE));
    ASSERT_FALSE(package.isEmpty());
    QByteArray tampered = package;
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x01);
    const UpdatePackageSigner::Key foreignKey = UpdatePackageSigner::ForeignKey();
    ASSERT_TRUE(Serve(QStringLiteral("absent.zip"), {}, {{"status", 404}}));
    ASSERT_TRUE(ServeSigned(QStringLiteral("cut.zip"), package, {{"cut_at", int(package.size() / 2)}}));
    ASSERT_TRUE(Serve(QStringLiteral("unsigned.zip"), package));
    ASSERT_TRUE(Serve(QStringLiteral("unsigned.zip.sig"), {}, {{"status", 404}}));
    // The signature of the package as the maker made it, over a package with one bit changed.
    ASSERT_TRUE(Serve(QStringLiteral("tampered.zip"), tampered));
    ASSERT_TRUE(Serve(QStringLiteral("tampered.zip.sig"), UpdatePackageSigner::SignWithBuildKey(package)));
    ASSERT_TRUE(ServeSigned(QStringLiteral("foreign.zip"), package, {}, foreignKey.get()));
    // Signed, and still no archive: the unpacking fails.
    ASSERT_TRUE(ServeSigned(QStringLiteral("corrupt.zip"), package.left(package.size() / 2)));
    const struct {
        const char* name;
        bool errorBox;
        const char* saying;  // what the error box's argument holds
    } rows[] = {{"absent.zip", true, ""},
                {"cut.zip", true, ""},
                {"unsigned.zip", true, ""},
                {"tampered.zip", true, "not signed by the maker"},
                {"foreign.zip", true, "not signed by the maker"},
                {"corrupt.zip", false, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FErrors.clear();
        // An older package of that name is replaced, never left behind.
        ASSERT_TRUE(QDir().mkpath(GV_ProgramTempFolder.get()));
        ASSERT_TRUE(WriteWholeFile(Archive(), "an older package"));
        int setups = 0;
        ASSERT_TRUE(RunWindow(Link(QString::fromLatin1(row.name)), {.runSetup = [&](const QString&, const QString&) {
                                                                         ++setups;
                                                                         return true;
                                                                     }}));
        EXPECT_EQ(setups, 0);
        EXPECT_FALSE(QFileInfo::exists(Archive()));
        EXPECT_FALSE(QFileInfo::exists(Archive() + QStringLiteral(".sig")));
        EXPECT_FALSE(QFileInfo::exists(GV_ProgramTempFolder.get() + QStringLiteral("SetupVARivozov")));
        ASSERT_EQ(FErrors.size(), row.errorBox ? 1u : 0u);
        if (!row.errorBox)
            continue;
        EXPECT_EQ(FErrors[0].title, QStringLiteral("Warning"));
        EXPECT_EQ(FErrors[0].text, QStringLiteral("An error occurred during driver download: @1"));
        ASSERT_EQ(FErrors[0].arguments.size(), 1);
        EXPECT_FALSE(FErrors[0].arguments[0].isEmpty());
        EXPECT_TRUE(FErrors[0].arguments[0].contains(QString::fromLatin1(row.saying))) << FErrors[0].arguments[0].toStdString();
        EXPECT_EQ(FErrors[0].delayMs, 50000);
    }
}

}  // namespace
