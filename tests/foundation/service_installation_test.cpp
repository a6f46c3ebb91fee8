// "-INSTALLSERVICE" against the local service supervisor: a permitted request with a password
// installs and starts the service (replacing a running one) and ends the program; a short
// password or a wrong check installs nothing and lets the program start normally.

#include "foundation/command_line_switches.h"
#include "foundation/global_vars.h"
#include "foundation/service_installation.h"
#include "foundation/service_utils.h"
#include "tests/support/file_helpers.h"
#include "tests/support/folder_access_lists.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/service_test_folder.h"
#include "tests/support/test_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ServiceInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "installing a service needs root";
        // The program's folder holds the service program, as an installation has it.
        FProgramFolder = FFolder.root() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(FProgramFolder));
        ASSERT_TRUE(QFile::link(QFileInfo(TestProgram("zr_test_service")).canonicalFilePath(),
                                FProgramFolder + QStringLiteral("ZandrexRemoteService")));
        ASSERT_TRUE(QDir().mkpath(FFolder.root() + QStringLiteral("/opt")));
        GV_ProgramDataFolder = FFolder.root() + QStringLiteral("/machine/");
        ASSERT_TRUE(QDir().mkpath(GV_ProgramDataFolder.get()));
        GV_AppFileName = FProgramFolder + QStringLiteral("ZandrexRemote");
        GV_ServiceExeName = QStringLiteral("ZandrexRemoteService");
        GV_PID = 3131;
        GV_AppTerminating = false;
        GV_DebugMode = true;
    }
    void TearDown() override { GV_DebugMode = false; }

    bool install(const QString& password, const QString& checkA, const QString& checkB) {
        GF_SetCommandLine(GV_AppFileName.get(), {QStringLiteral("-INSTALLSERVICE"), password, checkA, checkB});
        return GF_IstallZandrexService();
    }
    QString checkB() const { return ServiceInstallCheckB(FFolder.root() + QStringLiteral("/opt/ZandrexRemote/")); }
    QString installedPath() const {
        const std::optional<ServiceRecord> record = FFolder.record(QStringLiteral("ZandrexService"));
        return record ? record->config.binaryPath : QString();
    }

    ServiceTestFolder FFolder;
    RecordingServerHooks FServer;
    ProgramLogCapture FLog;
    QString FProgramFolder;
};

TEST_F(ServiceInstallation, CheckBAndAPasswordInstallAndStartTheServiceAndEndTheProgram) {
    ASSERT_TRUE(install(QStringLiteral(" s3cret "), QStringLiteral("-"), checkB().toUpper())) << FLog.text().toStdString();
    EXPECT_TRUE(GV_AppTerminating);
    EXPECT_TRUE(SU_ServiceIsRunning(QString(), kZandrexServiceName));
    EXPECT_EQ(installedPath(), QStringLiteral("\"") + FProgramFolder + QStringLiteral("ZandrexRemoteService\""));
    EXPECT_EQ(FServer.StoredPassword, QStringLiteral("s3cret"));
    EXPECT_TRUE(FServer.Journal.calls().contains(QStringLiteral("SetHostPassword(s3cret,true)")));
    EXPECT_EQ(ReadWholeFile(GV_ProgramDataFolder.get() + QStringLiteral("killbill.ini")), QByteArray("3131\n"));
    EXPECT_EQ(GV_ProgramFilesPath.get(), FFolder.root() + QStringLiteral("/opt/ZandrexRemote/"));
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("[GF_IstallZandrexService] - Service is started")));
}

TEST_F(ServiceInstallation, CheckAWithConsoleConnectionsAllowedAndARunningServiceReplaced) {
    const QString old = QStringLiteral("\"") + TestProgram("zr_test_service") + QStringLiteral("\"");
    ASSERT_TRUE(SU_InstallService(old, kZandrexServiceName, kZandrexServiceDisplayName, QString(), QString(), false));
    ASSERT_TRUE(SU_StartService(QString(), kZandrexServiceName));
    const QString checkA = ServiceInstallCheckA(FFolder.root() + QStringLiteral("/opt/ZandrexRemote/"));
    ASSERT_TRUE(install(QStringLiteral("s3cret"), checkA, QString())) << FLog.text().toStdString();
    EXPECT_EQ(installedPath(), QStringLiteral("\"") + FProgramFolder + QStringLiteral("ZandrexRemoteService\""));
    EXPECT_TRUE(SU_ServiceIsRunning(QString(), kZandrexServiceName));
    const QString log = FLog.text();
    EXPECT_TRUE(log.contains(QStringLiteral("[GF_IstallZandrexService] - Service is present")));
    EXPECT_TRUE(log.contains(QStringLiteral("[GF_IstallZandrexService] - Service uninstalled")));
}

// The elevated copy gets the password on its standard input: "-" as the argument.
TEST_F(ServiceInstallation, PasswordFromStandardInput) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::write(input[1], "from-stdin\nrest\n", 16), 16);
    ::close(input[1]);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    const bool installed = install(QStringLiteral("-"), QString(), checkB());
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ASSERT_TRUE(installed) << FLog.text().toStdString();
    EXPECT_EQ(FServer.StoredPassword, QStringLiteral("from-stdin"));
}

TEST_F(ServiceInstallation, AThreeCharacterPasswordInstallsNothing) {
    EXPECT_FALSE(install(QStringLiteral("abc"), QString(), checkB()));
    EXPECT_FALSE(SU_ZandrexServiceExists());
    EXPECT_FALSE(GV_AppTerminating);
    EXPECT_TRUE(FServer.StoredPassword.isEmpty());
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("the password hasn't been specified")));
}

TEST_F(ServiceInstallation, AWrongCheckIsDisallowedWithAForcedLine) {
    GV_DebugMode = false;
    EXPECT_FALSE(install(QStringLiteral("s3cret"), QStringLiteral("bad"), QStringLiteral("worse")));
    EXPECT_FALSE(SU_ZandrexServiceExists());
    EXPECT_TRUE(FServer.StoredPassword.isEmpty());
    EXPECT_TRUE(FLog.text().contains(
        QStringLiteral(" [GF_IstallZandrexService] Cannot install service from command line: permission disallowed by user "
                       "or verification failed (bad - ")))
        << FLog.text().toStdString();
}

// The service's folders are made for their owner whatever the umask the installer runs with: the
// installation folder 0755, the machine-wide log folder 0750; a log folder an older installation
// left open to everyone, with a default access list, is closed again.
TEST_F(ServiceInstallation, TheServiceFoldersAreNeverOpenToOthers) {
    const auto modeOf = [](const QString& folder) {
        struct stat facts {};
        return ::stat(QFile::encodeName(folder).constData(), &facts) == 0 ? facts.st_mode & 07777 : mode_t(07777);
    };
    const QString logs = GV_ProgramDataFolder.get() + QStringLiteral("Logs/");
    const mode_t mask = ::umask(0);
    const bool prepared = GF_PrepareServiceFolders();
    ::umask(mask);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(GV_ProgramLogPath.get(), logs);
    EXPECT_EQ(modeOf(logs), 0750u);
    EXPECT_EQ(modeOf(GV_ProgramFilesPath.get()), 0755u);
    EXPECT_FALSE(HasExtendedAcl(logs));

    ASSERT_TRUE(OpenFolderToEveryone(logs));
    ASSERT_TRUE(GF_PrepareServiceFolders());
    EXPECT_EQ(modeOf(logs), 0750u);
    EXPECT_FALSE(HasExtendedAcl(logs));
}

}  // namespace
