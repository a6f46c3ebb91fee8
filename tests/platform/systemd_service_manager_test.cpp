#include "platform/systemd_service_manager.h"

#include "platform/systemd_unit.h"
#include "tests/support/fake_systemctl.h"
#include "tests/support/manual_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("ZandrexService");
const QString kUnit = QStringLiteral("ZandrexService.service");

TEST(SystemdUnitTest, TheUnitOfTheProgramsServiceAsTheInstallerConfiguresIt) {
    const ServiceConfig config{kName, QStringLiteral("ZandrexRemoteService"),
                               QStringLiteral("\"/opt/zandrex-remote/ZandrexRemoteService\""), {}};
    EXPECT_EQ(WriteSystemdUnit(config),
              "[Unit]\n"
              "Description=ZandrexRemoteService\n"
              "\n"
              "[Service]\n"
              "Type=exec\n"
              "ExecStart=\"/opt/zandrex-remote/ZandrexRemoteService\"\n"
              "X-ZandrexBinaryPath=\"\\\"/opt/zandrex-remote/ZandrexRemoteService\\\"\"\n"
              "WorkingDirectory=/\n"
              "Environment=ZANDREX_AS_SYSTEM=1\n"
              "KillMode=process\n"
              "\n"
              "[Install]\n"
              "WantedBy=multi-user.target\n");
}

TEST(SystemdUnitTest, AnAccountRunsTheServiceAsThatUserWithoutTheSystemMark) {
    const QByteArray unit = WriteSystemdUnit({kName, QStringLiteral("S"), QStringLiteral("/usr/bin/x"), QStringLiteral("svcuser")});
    EXPECT_TRUE(unit.contains("\nUser=svcuser\n"));
    EXPECT_FALSE(unit.contains("ZANDREX_AS_SYSTEM"));
}

// Each word reaches the program as written in the Windows command line: systemd's specifiers,
// variables, quotes and backslashes are escaped; what the installer wrote reads back unchanged.
TEST(SystemdUnitTest, WordsAreQuotedForSystemdAndTheCommandLineReadsBack) {
    const struct {
        const char* commandLine;
        const char* execStart;
    } cases[] = {
        {R"("/opt/my app/svc" -SERVICE)", R"(ExecStart="/opt/my app/svc" "-SERVICE")"},
        {R"(/opt/svc 100% $HOME)", R"(ExecStart="/opt/svc" "100%%" "$$HOME")"},
        {R"(/opt/svc "say \"hi\"" C:\dir\)", R"(ExecStart="/opt/svc" "say \"hi\"" "C:\\dir\\")"},
        {R"(/opt/svc @x -y :z)", R"(ExecStart="/opt/svc" "@x" "-y" ":z")"},
    };
    for (const auto& test : cases) {
        const ServiceConfig config{kName, QStringLiteral("50% ready\\"), QString::fromUtf8(test.commandLine), {}};
        const QByteArray unit = WriteSystemdUnit(config);
        EXPECT_TRUE(unit.contains(QByteArray("\n") + test.execStart + "\n")) << unit.constData();
        EXPECT_TRUE(unit.contains("\nDescription=50%% ready\n")) << unit.constData();
        const std::optional<ServiceConfig> read = ReadSystemdUnit(unit);
        ASSERT_TRUE(read) << test.commandLine;
        EXPECT_EQ(read->binaryPath, config.binaryPath);
        EXPECT_EQ(read->displayName, QStringLiteral("50% ready"));
    }
}

TEST(SystemdUnitTest, UnitsThatAreNotOursGiveNoConfiguration) {
    EXPECT_FALSE(ReadSystemdUnit("[Service]\nExecStart=/bin/true\n"));
    EXPECT_FALSE(ReadSystemdUnit("X-ZandrexBinaryPath=\"unterminated\n"));
    EXPECT_FALSE(ReadSystemdUnit("X-ZandrexBinaryPath=\"bare \" quote\"\n"));
    EXPECT_FALSE(ReadSystemdUnit("X-ZandrexBinaryPath=\"a\\\"\n"));
    EXPECT_FALSE(ReadSystemdUnit("X-ZandrexBinaryPath=\"\xff\"\n"));
    EXPECT_FALSE(ReadSystemdUnit("X-ZandrexBinaryPath=\"a\"\n" + QByteArray(kSystemdUnitMaxBytes, '#')));
}

TEST(SystemdStatusTest, ActiveAndSubStatesReadAsTheWindowsStates) {
    ManualClock clock;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
    const qint64 settled = now - std::chrono::microseconds(kServiceStartSettle).count();
    const struct {
        QByteArray show;
        ServiceState state;
        uint32_t error;
    } cases[] = {
        {"LoadState=not-found\nActiveState=inactive\nSubState=dead\n", ServiceState::Unknown, ServiceError::DoesNotExist},
        {"LoadState=loaded\nActiveState=inactive\nSubState=dead\n", ServiceState::Stopped, 0},
        {"LoadState=loaded\nActiveState=failed\nSubState=failed\n", ServiceState::Stopped, 0},
        {"LoadState=loaded\nActiveState=activating\nSubState=start\n", ServiceState::StartPending, 0},
        {"LoadState=loaded\nActiveState=deactivating\nSubState=stop-sigterm\n", ServiceState::StopPending, 0},
        {"LoadState=loaded\nActiveState=active\nSubState=running\nExecMainStartTimestampMonotonic=" + QByteArray::number(settled),
         ServiceState::Running, 0},
        {"LoadState=loaded\nActiveState=active\nSubState=running\nExecMainStartTimestampMonotonic=" + QByteArray::number(now),
         ServiceState::StartPending, 0},
        {"LoadState=loaded\nActiveState=reloading\nSubState=reload\n", ServiceState::Running, 0},
        // Removed while it runs: it is still there until it stops.
        {"LoadState=not-found\nActiveState=active\nSubState=running\nExecMainStartTimestampMonotonic=1\n", ServiceState::Running, 0},
        {"", ServiceState::Unknown, ServiceError::DoesNotExist},
    };
    for (const auto& test : cases) {
        const ServiceStatus status = SystemdStatusFromShow(test.show);
        EXPECT_EQ(status.state, test.state) << test.show.constData();
        EXPECT_EQ(status.error, test.error) << test.show.constData();
    }
}

class SystemdServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: service control is for root only";
        FManager = CreateSystemdServiceManager({FUnits.path(), FSystemctl.runner()});
    }
    QString unitPath() const { return FUnits.filePath(kUnit); }
    ServiceConfig config() const { return {kName, QStringLiteral("ZandrexRemoteService"), QStringLiteral("\"/usr/bin/sleep\" 60"), {}}; }

    QTemporaryDir FUnits;
    FakeSystemctl FSystemctl{FUnits.path()};
    std::unique_ptr<IServiceManager> FManager;
};

TEST_F(SystemdServiceManagerTest, InstallWritesTheUnitThenReloadsAndEnablesIt) {
    ASSERT_EQ(FManager->install(config()), 0u);
    QFile unit(unitPath());
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    EXPECT_EQ(unit.readAll(), WriteSystemdUnit(config()));
    const QList<QStringList> calls = FSystemctl.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].value(0), u"show");
    EXPECT_EQ(calls[1], QStringList{QStringLiteral("daemon-reload")});
    EXPECT_EQ(calls[2], (QStringList{QStringLiteral("enable"), kUnit}));
    EXPECT_EQ(FManager->install(config()), ServiceError::AlreadyExists);
}

TEST_F(SystemdServiceManagerTest, AUnitThatCannotBeEnabledIsNotLeftBehind) {
    FSystemctl.failVerb(QStringLiteral("enable"), 1);
    EXPECT_EQ(FManager->install(config()), ServiceError::ServiceSpecificError);
    EXPECT_FALSE(QFile::exists(unitPath()));
    EXPECT_EQ(FSystemctl.calls().last(), QStringList{QStringLiteral("daemon-reload")});
}

TEST_F(SystemdServiceManagerTest, StartStopAndRemoveRunTheirCommandsAndAnswerByState) {
    ASSERT_EQ(FManager->install(config()), 0u);
    EXPECT_EQ(FManager->stop(kName), ServiceError::NotActive);
    ASSERT_EQ(FManager->start(kName), 0u);
    EXPECT_EQ(FSystemctl.calls().last(), (QStringList{QStringLiteral("start"), kUnit}));
    EXPECT_EQ(FManager->start(kName), ServiceError::AlreadyRunning);
    ASSERT_EQ(FManager->stop(kName), 0u);
    EXPECT_EQ(FSystemctl.calls().last(), (QStringList{QStringLiteral("stop"), QStringLiteral("--no-block"), kUnit}));
    ASSERT_EQ(FManager->remove(kName), 0u);
    EXPECT_FALSE(QFile::exists(unitPath()));
    EXPECT_FALSE(FSystemctl.enabled(kUnit));
    EXPECT_EQ(FSystemctl.calls().last(), QStringList{QStringLiteral("daemon-reload")});
    EXPECT_EQ(FManager->status(kName).error, ServiceError::DoesNotExist);
    EXPECT_EQ(FManager->remove(kName), ServiceError::DoesNotExist);
    EXPECT_EQ(FManager->start(kName), ServiceError::DoesNotExist);
}

TEST_F(SystemdServiceManagerTest, ASystemctlThatDoesNotAnswerIsATimeOut) {
    ASSERT_EQ(FManager->install(config()), 0u);
    FSystemctl.timeOutVerb(QStringLiteral("show"));
    EXPECT_EQ(FManager->status(kName).error, ServiceError::RequestTimeout);
    EXPECT_EQ(FManager->start(kName), ServiceError::RequestTimeout);
}

TEST_F(SystemdServiceManagerTest, TheConfigurationIsReadFromTheUnitAsInstalled) {
    ASSERT_EQ(FManager->install(config()), 0u);
    ServiceConfig read;
    ASSERT_EQ(FManager->configuration(kName, read), 0u);
    EXPECT_EQ(read.name, kName);
    EXPECT_EQ(read.binaryPath, config().binaryPath);
    EXPECT_EQ(read.displayName, config().displayName);
    EXPECT_EQ(FManager->configuration(QStringLiteral("Missing"), read), ServiceError::DoesNotExist);
    EXPECT_EQ(FManager->configuration(QStringLiteral("../x"), read), ServiceError::InvalidName);
}

}  // namespace
