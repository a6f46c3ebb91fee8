// The update the management console orders, run by a real installation of the program against
// the local service program serving a real package: the updater and the program stamped with a
// newer version, signed with this build's test key.

#include "foundation/program_version.h"
#include "foundation/update_package.h"
#include "platform/process_list.h"
#include "platform/version_block.h"
#include "tests/endtoend/installation.h"
#include "tests/endtoend/local_service_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/update_package_signer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kBin = qEnvironmentVariable("ZR_BUILD_BIN");
const QString kPackage = QStringLiteral("ZandrexUpdate.zip");

// The build's program with a newer build number in its version block.
QByteArray StampedProgram(uint16_t build) {
    QByteArray bytes = ReadWholeFile(QDir(kBin).filePath("ZandrexRemote"));
    // The note's header (name size 8, type 1, "Zandrex\0") is followed by the layout (1) and the
    // file version's four numbers.
    const QByteArray header = QByteArray::fromHex("08000000");
    const QByteArray owner = QByteArray("\x01\x00\x00\x00Zandrex\x00\x01\x00\x00\x00", 16);
    const qsizetype at = bytes.indexOf(owner);
    if (at < 8 || bytes.mid(at - 8, 4) != header)
        return {};
    const qsizetype version = at + owner.size();
    for (const qsizetype field : {version + 6, version + 14}) {  // the file's and the product's build
        bytes[field] = char(build & 0xff);
        bytes[field + 1] = char(build >> 8);
    }
    return bytes;
}

QByteArray Digest(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The process that runs the program file of `folder`.
std::optional<uint32_t> RunningProgram(const QString& folder) {
    const QString program = QFileInfo(QDir(folder).filePath("ZandrexRemote")).canonicalFilePath();
    for (const ProcessEntry& process : ListProcesses())
        if (!process.zombie && process.fullPath == program)
            return process.processId;
    return std::nullopt;
}

// The version block that process runs with.
std::optional<VersionBlock> RunningVersion(const QString& folder) {
    const std::optional<uint32_t> running = RunningProgram(folder);
    return running ? ReadProcessVersionBlock(*running) : std::nullopt;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(100);
    }
    return true;
}

class ConsoleUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FService.started());
        ASSERT_TRUE(FInstallation.ready());
        FNewBuild = uint16_t(kVersionBuild + 1);
        const QByteArray program = StampedProgram(FNewBuild);
        ASSERT_FALSE(program.isEmpty()) << "no version block found";
        ASSERT_TRUE(WriteWholeFile(FStaging.filePath("ZandrexRemote"), program));
        QFile::setPermissions(FStaging.filePath("ZandrexRemote"), QFile::permissions(QDir(kBin).filePath("ZandrexRemote")));
        const std::optional<VersionBlock> stamped = ReadVersionBlock(FStaging.filePath("ZandrexRemote"));
        ASSERT_TRUE(stamped && stamped->fileVersion[3] == FNewBuild);
        ASSERT_TRUE(QFile::copy(QDir(kBin).filePath("VORodaZerudod"), FStaging.filePath("VORodaZerudod")));
        // -j stores the files under their bare names, as the package carries them.
        const FinishedChild zip = RunChildToEnd(
            QStringLiteral("zip"),
            QStringList{"-q", "-j", "-1", "-P", kUpdatePackagePassword, FWork.filePath("good.zip"),
                        FStaging.filePath("ZandrexRemote"), FStaging.filePath("VORodaZerudod")},
            {.timeout = 120s});
        ASSERT_EQ(zip.exitCode, 0) << zip.errors;
        FGood = ReadWholeFile(FWork.filePath("good.zip"));
        FOldProgram = Digest(ReadWholeFile(ProgramPath()));
        const QJsonObject version{{"number", QStringLiteral("%1.%2.%3.%4").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRelease).arg(FNewBuild)},
                                  {"priority", "1"},
                                  {"link", QStringLiteral("https://127.0.0.1:%1/packages/%2").arg(FService.port()).arg(kPackage)},
                                  {"major", QString::number(kVersionMajor)},
                                  {"minor", QString::number(kVersionMinor)},
                                  {"release", QString::number(kVersionRelease)},
                                  {"build", QString::number(FNewBuild)},
                                  {"is_beta", "0"},
                                  {"date_of_release", "2026-12-01"}};
        ASSERT_TRUE(FService.hook("version", QJsonDocument(version).toJson(QJsonDocument::Compact)));
    }

    // As the program sees itself (its executable link resolves every symbolic link).
    QString ProgramPath() const {
        return QFileInfo(QDir(FInstallation.programFolder()).filePath("ZandrexRemote")).canonicalFilePath();
    }

    // Serves `bytes` under `name` (an empty array: a 404).
    bool Serve(const QString& name, const QByteArray& bytes, QJsonObject options = {}) {
        if (bytes.isEmpty())
            return FService.hook("package", QJsonDocument(QJsonObject{{"name", name}, {"status", 404}}).toJson()).has_value();
        const QString source = FWork.filePath("served-" + name);
        if (!WriteWholeFile(source, bytes))
            return false;
        options["name"] = name;
        options["path"] = source;
        return FService.hook("package", QJsonDocument(options).toJson(QJsonDocument::Compact)).has_value();
    }
    bool ServeSigned(const QByteArray& archive, const QByteArray& signature, QJsonObject options = {}) {
        return Serve(kPackage, archive, options) && Serve(kPackage + ".sig", signature);
    }
    // A small signed package of Python's making whose second entry is hostile.
    QByteArray HostileArchive(const QString& kind) {
        const QString path = FWork.filePath("hostile.zip");
        RunChildToEnd(QStringLiteral("/usr/bin/python3"), {"-c", R"(
import stat, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    archive.writestr('VORodaZerudod', '#!/bin/sh\n')
    info = zipfile.ZipInfo('../../x' if sys.argv[2] == 'climb' else 'ZandrexRemote')
    if sys.argv[2] == 'link':
        info.create_system = 3
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
    archive.writestr(info, '/etc/passwd')
)", path, kind});
        return ReadWholeFile(path);
    }

    // Starts the program as the console does; the text its log gained by the time `done` is in it.
    QString RunConsoleUpdate(const QString& control, const QString& done) {
        const qsizetype before = FInstallation.programLog().size();
        if (!FInstallation.startProgram({"-RUNAUTOUPDATE", "1", control}))
            return {};
        WaitFor([&] { return FInstallation.programLog().mid(before).contains(done); }, 90s);
        return FInstallation.programLog().mid(before);
    }

    LocalServiceProgram FService{kBin};
    Installation FInstallation{kBin, FService, "console-update"};
    QTemporaryDir FStaging;
    QTemporaryDir FWork;
    QByteArray FGood;
    QByteArray FOldProgram;
    uint16_t FNewBuild = 0;
};

}  // namespace

TEST_F(ConsoleUpdate, AnythingWrongWithThePackageLeavesTheProgramAsItWasAndStartsItAsUsual) {
    QByteArray flipped = FGood;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    const QByteArray goodSignature = UpdatePackageSigner::SignWithBuildKey(FGood);
    const QByteArray climbing = HostileArchive("climb");
    const QByteArray linking = HostileArchive("link");
    const struct {
        const char* what;
        std::function<bool()> serve;
        const char* reason;  // in the log
    } rows[] = {
        {"one flipped byte", [&] { return ServeSigned(flipped, goodSignature); }, "signature does not match"},
        {"cut short", [&] { return ServeSigned(FGood, goodSignature, {{"cut_at", int(FGood.size() / 3)}}); }, "Download errors"},
        {"another key", [&] { return ServeSigned(FGood, UpdatePackageSigner::Sign(FGood, UpdatePackageSigner::ForeignKey().get())); },
         "signature does not match"},
        {"no signature", [&] { return ServeSigned(FGood, {}); }, "Download errors"},
        {"no package", [&] { return ServeSigned({}, goodSignature); }, "Download errors"},
        {"a climbing entry", [&] { return ServeSigned(climbing, UpdatePackageSigner::SignWithBuildKey(climbing)); },
         "outside its folder: ../../x"},
        {"a link entry", [&] { return ServeSigned(linking, UpdatePackageSigner::SignWithBuildKey(linking)); },
         "link or special file: ZandrexRemote"},
    };
    const QString control = ConsoleUpdateControlValue(ProgramPath());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.serve());
        const QString log = RunConsoleUpdate(control, "the program starts as usual");
        EXPECT_TRUE(log.contains(row.reason)) << log.toStdString();
        EXPECT_TRUE(log.contains("the program starts as usual"));
        EXPECT_FALSE(log.contains("Start updater"));
        // An ordinary start: the window comes and the program keeps running on the old files.
        EXPECT_TRUE(WaitFor([&] { return FInstallation.mainWindow().has_value(); }, 60s));
        EXPECT_TRUE(FInstallation.running());
        EXPECT_EQ(Digest(ReadWholeFile(ProgramPath())), FOldProgram);
        // The user learns it on the About page, under the version still waiting.
        EXPECT_TRUE(FInstallation.clickWidget("scGPCharGlyphButton_Options"));
        EXPECT_TRUE(FInstallation.clickWidget("scGPCharGlyphButton_about"));
        QStringList status;
        EXPECT_TRUE(WaitFor([&] { return !(status = FInstallation.shownTexts("scGPLabel_MessageUpdate")).isEmpty() && status[0].contains("\nUpdate failed: "); }, 30s))
            << status.join(" | ").toStdString();
        FInstallation.stopProgram();
    }

    // A correct control value, but the console is not allowed.
    ASSERT_TRUE(ServeSigned(FGood, goodSignature));
    ASSERT_TRUE(FInstallation.setUserSetting("ACC", "0NO"));
    const QString log = RunConsoleUpdate(control, "GF_IsConsoleConnectionAllowed: false");
    EXPECT_TRUE(WaitFor([&] { return FInstallation.mainWindow().has_value(); }, 60s));
    EXPECT_FALSE(log.contains("Inside Sametext")) << log.toStdString();
    EXPECT_EQ(Digest(ReadWholeFile(ProgramPath())), FOldProgram);
}

TEST_F(ConsoleUpdate, ALowerCaseControlValueInstallsTheSignedPackageAndTheNewProgramStarts) {
    ASSERT_TRUE(ServeSigned(FGood, UpdatePackageSigner::SignWithBuildKey(FGood)));
    const QString log = RunConsoleUpdate(ConsoleUpdateControlValue(ProgramPath()).toLower(), "dentro try 3");
    EXPECT_TRUE(log.contains("oUnzipUpdater thread success")) << log.toStdString();
    // The package went into the dated folder, which keeps no archive once it is unpacked.
    const QRegularExpression folderLine(QStringLiteral("dopo ForceDirectories: (\\S+/(\\d{8})ZA/)") + kPackage);
    const QRegularExpressionMatch match = folderLine.match(log);
    ASSERT_TRUE(match.hasMatch()) << log.toStdString();
    const QString packageFolder = match.captured(1);
    EXPECT_FALSE(QFileInfo::exists(packageFolder + kPackage));

    // The program ends for the updater, which puts the new program in place and starts it.
    EXPECT_TRUE(WaitFor([&] { return !FInstallation.running(); }, 60s)) << FInstallation.programLog().toStdString();
    std::optional<VersionBlock> running;
    EXPECT_TRUE(WaitFor([&] { return (running = RunningVersion(FInstallation.programFolder())).has_value(); }, 90s))
        << ReadWholeFile(packageFolder + "updater.log").toStdString();
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->fileVersion[3], FNewBuild);
    EXPECT_EQ(Digest(ReadWholeFile(ProgramPath())), Digest(ReadWholeFile(FStaging.filePath("ZandrexRemote"))));
    EXPECT_TRUE(ReadWholeFile(packageFolder + "updater.log").contains("replaced"));

    // What the user sees of it: the restarted program's About page names the new version.
    const std::optional<uint32_t> restarted = RunningProgram(FInstallation.programFolder());
    ASSERT_TRUE(restarted.has_value());
    FInstallation.followRestartedProgram(*restarted);
    ASSERT_TRUE(FInstallation.clickWidget("scGPCharGlyphButton_Options"));
    ASSERT_TRUE(FInstallation.clickWidget("scGPCharGlyphButton_about"));
    const QString shown = QStringLiteral("Current Version %1.%2.%3.%4 (x64)").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRelease).arg(FNewBuild);
    QStringList about;
    EXPECT_TRUE(WaitFor([&] { return (about = FInstallation.shownTexts("scGPLabel_VersionInfo")).value(0) == shown; }, 30s))
        << about.join(" | ").toStdString();
}
