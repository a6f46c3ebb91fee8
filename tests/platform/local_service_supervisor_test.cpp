#include "platform/local_service_supervisor.h"

#include "platform/service_record.h"
#include "tests/support/manual_clock.h"
#include "tests/support/service_test_folder.h"
#include "tests/support/test_programs.h"

#include <QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("ZandrexTestService");

class LocalServiceSupervisorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: installing and starting services is for root only";
    }

    QString serviceCommandLine(const QString& arguments = QString()) const {
        return u'"' + TestProgram("zr_test_service") + u'"' + (arguments.isEmpty() ? QString() : u' ' + arguments);
    }

    uint32_t install(const QString& arguments = QString()) {
        return FFolder.supervisor().install({kName, QStringLiteral("Test service"), serviceCommandLine(arguments), {}});
    }

    void writeRecordBytes(const QByteArray& bytes, QFileDevice::Permissions permissions) {
        QDir().mkpath(FFolder.recordFolder());
        QFile file(FFolder.recordPath(kName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QFile::setPermissions(FFolder.recordPath(kName), permissions);
    }

    static constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    ServiceTestFolder FFolder;
};

TEST_F(LocalServiceSupervisorTest, AFreshStartIsPendingUntilItHasLivedTheSettleTime) {
    ManualClock clock;
    ASSERT_EQ(install(), 0u);
    ASSERT_EQ(FFolder.supervisor().start(kName), 0u);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::StartPending);
    clock.advance(kServiceStartSettle);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Running);
    EXPECT_EQ(FFolder.supervisor().start(kName), ServiceError::AlreadyRunning);
}

// A stop of a service that ignores it leaves it stop pending; only its end makes it stopped.
TEST_F(LocalServiceSupervisorTest, AStoppedServiceThatIgnoresTheRequestStaysStopPending) {
    // It reports once it ignores the request.
    const QString ready = FFolder.reportFolder() + QStringLiteral("/ready");
    ASSERT_EQ(install(QStringLiteral("--ignore-term --report ") + ready), 0u);
    ASSERT_EQ(FFolder.supervisor().start(kName), 0u);
    for (int step = 0; step < 1000 && !QFile::exists(ready); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(FFolder.supervisor().stop(kName), 0u);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::StopPending);
    const std::optional<ServiceRecord> record = FFolder.record(kName);
    ASSERT_TRUE(record);
    ::kill(pid_t(record->processId), SIGKILL);
    ASSERT_TRUE(WaitUntilEnded(record->processId));
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Stopped);
    EXPECT_EQ(FFolder.supervisor().stop(kName), ServiceError::NotActive);
}

TEST_F(LocalServiceSupervisorTest, AMissingProgramIsNotFoundAndNothingRuns) {
    ASSERT_EQ(FFolder.supervisor().install({kName, {}, QStringLiteral("\"/nonexistent/program\" -SERVICE"), {}}), 0u);
    EXPECT_EQ(FFolder.supervisor().start(kName), 2u);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Stopped);
}

TEST_F(LocalServiceSupervisorTest, BadNamesTextsAndAccountsAreRefusedBeforeAnythingIsWritten) {
    IServiceManager& manager = FFolder.supervisor();
    const QString bad = QStringLiteral("../escape");
    EXPECT_EQ(manager.install({bad, {}, serviceCommandLine(), {}}), ServiceError::InvalidName);
    EXPECT_EQ(manager.start(bad), ServiceError::InvalidName);
    EXPECT_EQ(manager.stop(bad), ServiceError::InvalidName);
    EXPECT_EQ(manager.remove(bad), ServiceError::InvalidName);
    EXPECT_EQ(manager.status(bad).error, ServiceError::InvalidName);
    EXPECT_EQ(manager.install({kName, QStringLiteral("two\nlines"), serviceCommandLine(), {}}), ServiceError::InvalidParameter);
    EXPECT_EQ(manager.install({kName, {}, serviceCommandLine() + QStringLiteral("\nprocessId=1"), {}}),
              ServiceError::InvalidParameter);
    EXPECT_EQ(manager.install({kName, {}, serviceCommandLine(), QStringLiteral("no-such-account-zr")}), ServiceError::InvalidAccount);
    EXPECT_FALSE(QFile::exists(FFolder.recordPath(kName)));
    EXPECT_FALSE(QFile::exists(FFolder.root() + QStringLiteral("/machine/escape.service")));
}

// A record naming a process that is not the service's (here: this test itself) never gets it
// signalled and never reads as running.
TEST_F(LocalServiceSupervisorTest, ARecordNamingAnotherProcessIsNeitherRunningNorSignalled) {
    ServiceRecord record;
    record.config = {kName, {}, serviceCommandLine(), {}};
    record.processId = uint32_t(::getpid());
    record.program = QStringLiteral("/bin/true");  // not what this process runs
    writeRecordBytes(WriteServiceRecord(record), kOwnerOnly);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Stopped);
    EXPECT_EQ(FFolder.supervisor().stop(kName), ServiceError::NotActive);

    // The right program but another start time: the id was used again by another process.
    record.program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    record.processStartTicks = 1;
    writeRecordBytes(WriteServiceRecord(record), kOwnerOnly);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Stopped);
    EXPECT_EQ(FFolder.supervisor().stop(kName), ServiceError::NotActive);
}

TEST_F(LocalServiceSupervisorTest, FilesThatAreNoRecordOfOursReadAsNoService) {
    ServiceRecord record;
    record.config = {kName, {}, serviceCommandLine(), {}};
    const QByteArray good = WriteServiceRecord(record);
    const struct {
        const char* what;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
    } cases[] = {
        {"writable by others", good, kOwnerOnly | QFileDevice::WriteOther | QFileDevice::ReadOther},
        {"writable by the group", good, kOwnerOnly | QFileDevice::WriteGroup},
        {"too large", good + "x=" + QByteArray(kServiceRecordMaxBytes, 'a') + "\n", kOwnerOnly},
        {"another service's record", "name=OtherService\n", kOwnerOnly},
        {"garbage", QByteArray("\x7f" "ELF\0\0\0", 7), kOwnerOnly},
    };
    for (const auto& test : cases) {
        writeRecordBytes(test.bytes, test.permissions);
        EXPECT_EQ(FFolder.supervisor().status(kName).error, ServiceError::DoesNotExist) << test.what;
        EXPECT_EQ(FFolder.supervisor().start(kName), ServiceError::DoesNotExist) << test.what;
    }
    // Such a file is replaced by an install, never read.
    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(FFolder.supervisor().status(kName).state, ServiceState::Stopped);

    // A link in place of the record is not followed.
    QFile::remove(FFolder.recordPath(kName));
    const QString elsewhere = FFolder.root() + QStringLiteral("/elsewhere.service");
    writeRecordBytes(good, kOwnerOnly);
    QFile::rename(FFolder.recordPath(kName), elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, FFolder.recordPath(kName)));
    EXPECT_EQ(FFolder.supervisor().status(kName).error, ServiceError::DoesNotExist);
}

// Installs of one name at once, as from two programs: the record lock lets exactly one through.
TEST_F(LocalServiceSupervisorTest, OneOfSeveralInstallsAtOnceWins) {
    std::atomic<int> installed{0};
    std::atomic<int> refused{0};
    {
        std::vector<std::jthread> installers;
        for (int i = 0; i < 4; ++i)
            installers.emplace_back([&] {
                // Each as a separate program would: a manager of its own over the same folder.
                const uint32_t code = CreateLocalServiceSupervisor(FFolder.recordFolder())
                                          ->install({kName, {}, serviceCommandLine(), {}});
                ++(code == 0 ? installed : refused);
                EXPECT_TRUE(code == 0 || code == ServiceError::AlreadyExists) << code;
            });
    }
    EXPECT_EQ(installed.load(), 1);
    EXPECT_EQ(refused.load(), 3);
}

TEST_F(LocalServiceSupervisorTest, ARunningServiceRemovedGoesWhenItStops) {
    ASSERT_EQ(install(), 0u);
    ASSERT_EQ(FFolder.supervisor().start(kName), 0u);
    ASSERT_EQ(FFolder.supervisor().remove(kName), 0u);
    EXPECT_NE(FFolder.supervisor().status(kName).state, ServiceState::Unknown);
    EXPECT_EQ(FFolder.supervisor().remove(kName), ServiceError::MarkedForDelete);
    EXPECT_EQ(install(), ServiceError::MarkedForDelete);
    const uint32_t processId = FFolder.record(kName)->processId;
    ASSERT_EQ(FFolder.supervisor().stop(kName), 0u);
    ASSERT_TRUE(WaitUntilEnded(processId));
    EXPECT_EQ(FFolder.supervisor().status(kName).error, ServiceError::DoesNotExist);
    ASSERT_EQ(install(), 0u);  // the name is free again
}

}  // namespace
