// The elevated restart: the companion's parameter string, where the companion is run from, and
// the whole road through the elevation broker (without its prompt) to the companion, which ends
// the old copy and starts the program again as the system account.

#include "foundation/command_line_switches.h"
#include "foundation/elevation.h"
#include "foundation/global_vars.h"
#include "foundation/rcdata_resources.h"
#include "platform/data_roots.h"
#include "tests/support/fake_elevation_broker.h"
#include "tests/support/file_helpers.h"
#include "tests/support/spawned_child.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

struct ParameterRow {
    const char* name;
    ElevationParameterFacts facts;
    const char* expected;
};

TEST(ElevationParameters, ExactStrings) {
    const QString app = QStringLiteral("/opt/Zandrex Remote/ZandrexRemote");
    const std::vector<ParameterRow> rows{
        {"nothing forwarded", {app, 2, false, {}, false, {}},
         "+Caller=RPA +ProgramName=\"/opt/Zandrex Remote/ZandrexRemote\" +Session=2 +UIA=0 +Parameters:'-SYSNAE'"},
        {"one forwarded, private mode",
         {app, 1, true, {}, false, {"-SERVICE"}},
         "+Caller=RPA +ProgramName=\"/opt/Zandrex Remote/ZandrexRemote\" +Session=1 +UIA=1 +Parameters: '-SYSNAE -SERVICE'"},
        {"two forwarded: two blanks before the quote",
         {app, 3, false, {}, false, {"-SERVICE", "-MULTIUSER"}},
         "+Caller=RPA +ProgramName=\"/opt/Zandrex Remote/ZandrexRemote\" +Session=3 +UIA=0 "
         "+Parameters:  '-SYSNAE -SERVICE -MULTIUSER'"},
        {"pid to kill and debug mode, the kept switches dropped and re-added",
         {app, 1, false, QStringLiteral("4711"), true,
          {"-TOELEVATE", "-tokill", "-TOKILL=4711", "-DEBUGMODE", "-CUIA", "-sysnae", "-MULTIUSER"}},
         "+Caller=RPA +ProgramName=\"/opt/Zandrex Remote/ZandrexRemote\" +Session=1 +UIA=0 +PidToKill=4711 "
         "+DebugMode=1 +Parameters:  '-SYSNAE -DEBUGMODE -TOKILL=4711 -MULTIUSER'"},
    };
    for (const ParameterRow& row : rows)
        EXPECT_EQ(GF_ElevationParameters(row.facts), QString::fromUtf8(row.expected)) << row.name;
}

TEST(ElevationParameters, WhichArgumentsAreForwarded) {
    const QMap<QString, bool> rows{
        {"-SERVICE", true},    {"-MULTIUSER", true},   {"-TOKILL=12", true},  {"-REBOOT", true},
        {"-TOELEVATE", false}, {"-toelevate", false},  {"-CUIA", false},      {"-TOKILL", false},
        {"-SYSNAE", false},    {"-DebugMode", false},
    };
    for (auto row = rows.begin(); row != rows.end(); ++row)
        EXPECT_EQ(GF_IsParamToForward(row.key()), row.value()) << row.key().toStdString();
}

// A data root of its own, so that the extraction folder is the test's.
class CompanionLocation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRoot.isValid());
        DataRoots::setDataRoot(FRoot.path());
        FOldApp = GV_AppFileName.get();
    }
    void TearDown() override {
        DataRoots::setDataRoot(QString());
        GV_AppFileName = FOldApp;
    }
    QTemporaryDir FRoot;
    QString FOldApp;
};

TEST_F(CompanionLocation, TheInstalledCopyBesideTheProgramComesFirst) {
    GV_AppFileName = qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemote");
    EXPECT_EQ(QFileInfo(GF_ExtractRemoteSystemExe()).canonicalFilePath(),
              QFileInfo(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemoteSystem")).canonicalFilePath());
}

TEST_F(CompanionLocation, ElseTheResourceGoesToAnOwnerOnlyFolderAndIsRemovedThere) {
    GV_AppFileName = TestProgram("zr_started_copy_probe");
    const QString path = GF_ExtractRemoteSystemExe();
    ASSERT_EQ(path, RemoteSystemExtractionFolder() + QStringLiteral("ZandrexRemoteSystem"));
    EXPECT_TRUE(path.startsWith(FRoot.path()));
    EXPECT_EQ(ReadWholeFile(path), ReadRcDataResource(QStringLiteral("ZandrexRemoteSystem")).value_or("missing"));
    struct stat facts {};
    ASSERT_EQ(::stat(QFile::encodeName(RemoteSystemExtractionFolder()).constData(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);

    GF_RemoveRemoteSystemExs();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(CompanionLocation, AFolderOthersMayWriteIsRefusedAndNothingIsPrompted) {
    GV_AppFileName = TestProgram("zr_started_copy_probe");
    ASSERT_TRUE(QDir().mkpath(RemoteSystemExtractionFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(RemoteSystemExtractionFolder()).constData(), 0777), 0);
    EXPECT_TRUE(GF_ExtractRemoteSystemExe().isEmpty());

    FakeElevationBroker broker;
    uint32_t error = 0;
    EXPECT_FALSE(GF_EelevateApplication(broker, error));
    EXPECT_EQ(error, 2u);
    EXPECT_TRUE(broker.requests.isEmpty());
}

QMap<QString, QString> WaitForReport(const QString& path) {
    for (int step = 0; step < 1000 && !QFileInfo::exists(path); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QMap<QString, QString> fields;
    for (const QByteArray& line : ReadWholeFile(path).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return fields;
}

// The companion ends the old copy (PidToKill) and starts the program in session 5 (display :4)
// as the system account, with the forwarded switches.
TEST_F(CompanionLocation, TheCompanionReplacesTheOldCopyAsTheSystemAccount) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the system account is root: needs root";
    const QString program = TestProgram("zr_started_copy_probe");
    const QString report = FRoot.filePath(QStringLiteral("report"));
    SpawnedChild oldCopy(program, {}, std::nullopt);
    ASSERT_TRUE(oldCopy.started());
    ScopedEnvironment reportVariable("ZR_PROBE_REPORT", report.toStdString());

    GV_AppFileName = program;
    GF_SetCommandLine(program, {"-SERVICE", "-TOELEVATE", "-TOKILL=" + QString::number(oldCopy.id()), "-MULTIUSER"});
    GV_PidToKill = QString::number(oldCopy.id());
    GV_SessionID = 5;
    GV_DebugMode = true;
    FakeElevationBroker broker;
    uint32_t error = 99;
    const bool launched = GF_EelevateApplication(broker, error);
    GV_DebugMode = false;
    GV_PidToKill = QString();
    ASSERT_TRUE(launched);
    EXPECT_EQ(error, 0u);
    ASSERT_EQ(broker.requests.size(), 1);
    EXPECT_EQ(broker.requests.front().program, RemoteSystemExtractionFolder() + QStringLiteral("ZandrexRemoteSystem"));

    const QMap<QString, QString> started = WaitForReport(report);
    ASSERT_FALSE(started.isEmpty()) << "the program was not started again";
    const pid_t newCopy = started.value(QStringLiteral("pid")).toInt();
    EXPECT_EQ(started.value(QStringLiteral("euid")), QStringLiteral("0"));
    EXPECT_EQ(started.value(QStringLiteral("system")), QStringLiteral("1"));
    EXPECT_EQ(started.value(QStringLiteral("display")), QStringLiteral(":4"));
    EXPECT_EQ(started.value(QStringLiteral("args")),
              QStringLiteral("-SYSNAE|-DEBUGMODE|-SERVICE|-TOKILL=%1|-MULTIUSER").arg(oldCopy.id()));
    EXPECT_TRUE(WaitUntilEnded(oldCopy.id())) << "the old copy still runs";
    if (newCopy > 0)
        ::kill(newCopy, SIGKILL);
}

}  // namespace
