#include "foundation/service_utils.h"

#include "foundation/process_service_queries.h"
#include "platform/process_spawner.h"
#include "platform/systemd_service_manager.h"
#include "platform/user_account.h"
#include "tests/support/fake_systemctl.h"
#include "tests/support/manual_clock.h"
#include "tests/support/service_test_folder.h"
#include "tests/support/test_accounts.h"
#include "tests/support/test_programs.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kZandrex = QString::fromLatin1(kZandrexServiceName);
const QString kAlreadyExists = QStringLiteral("The specified service already exists.");
const QString kDoesNotExist = QStringLiteral("The specified service does not exist as an installed service.");

enum : uint32_t { kStateNone = 0, kStopped = 1, kStopPending = 3, kRunning = 4 };

QString ServiceCommandLine(const QString& arguments = QString()) {
    return u'"' + TestProgram("zr_test_service") + u'"' + (arguments.isEmpty() ? QString() : u' ' + arguments);
}

// The service's own report of who it runs as; empty when it wrote none within ten seconds.
QMap<QString, QString> WaitForReport(const QString& path) {
    for (int step = 0; step < 1000 && !QFile::exists(path); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QFile file(path);
    QMap<QString, QString> report;
    if (!file.open(QIODevice::ReadOnly))
        return report;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            report.insert(QString::fromLatin1(line.left(equals)), QString::fromLatin1(line.mid(equals + 1)));
    }
    return report;
}

// The program's clock, moved on by a thread of its own: waits bounded on it pass in a fraction
// of the real time.
class RacingClock {
public:
    explicit RacingClock(std::chrono::milliseconds step) : FStep(step) {}
    ~RacingClock() { FMover.request_stop(); }

private:
    ManualClock FClock;
    std::chrono::milliseconds FStep;
    std::jthread FMover{[this](std::stop_token stop) {
        while (!stop.stop_requested()) {
            FClock.advance(FStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }};
};

class ServiceUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: installing and starting services is for root only";
        FFolder = std::make_unique<ServiceTestFolder>();
    }
    void TearDown() override { FFolder.reset(); }

    // The probe's two lines: the result and SU_LastErrorText. Started through the program's own
    // spawner (as the account given, else as root), never by a fork of the test's main thread.
    QStringList runProbe(const QStringList& arguments, const std::optional<QString>& account = std::nullopt) {
        const QString answer = FFolder->reportFolder() + QStringLiteral("/answer");
        QFile::remove(answer);
        QStringList environment = QProcessEnvironment::systemEnvironment().toStringList();
        environment << QStringLiteral("ZANDREX_DATA_ROOT=") + FFolder->root();
        std::optional<ChildIdentity> identity;
        if (account) {
            const std::optional<UserAccount> user = FindUserAccount(*account);
            if (!user)
                return {};
            identity = ChildIdentity{user->userId, user->groupId, user->groups};
        }
        ProcessSpawner* spawner = ProcessSpawner::instance();
        const ChildStarted started = spawner->start(
            {.program = TestProgram("zr_service_control_probe"), .arguments = QStringList{answer} + arguments,
             .environment = environment, .identity = identity});
        if (started.processId == 0 || !spawner->waitForExit(started.processId, std::chrono::seconds(30)))
            return {};
        QFile file(answer);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n') : QStringList();
    }

    uint32_t recordedProcess(const QString& name) const {
        const std::optional<ServiceRecord> record = FFolder->record(name);
        return record ? record->processId : 0;
    }

    std::unique_ptr<ServiceTestFolder> FFolder;
};

// The whole life of a service through the program's functions, on the backend that runs here:
// the local supervisor always, systemd only where it runs the machine.
class ServiceLifeTest : public ServiceUtilsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ServiceUtilsTest::SetUp();
        if (IsSkipped() || !GetParam())
            return;
        if (!QFileInfo(QStringLiteral("/run/systemd/system")).isDir())
            GTEST_SKIP() << "PID 1 is not systemd here: the systemd backend's scenario runs only where systemd runs "
                            "the machine (its unit text and commands are tested without it)";
        FSystemd = CreateSystemdServiceManager({});
        ServiceManager::setCurrent(FSystemd.get());
        FName = QStringLiteral("ZandrexTestService-%1").arg(::getpid());
    }
    void TearDown() override {
        if (FSystemd) {
            SU_StopService({}, FName);
            SU_DeleteService(FName);
            ServiceManager::setCurrent(nullptr);
        }
        ServiceUtilsTest::TearDown();
    }

    std::unique_ptr<IServiceManager> FSystemd;
    QString FName = QStringLiteral("ZandrexTestService");
};

TEST_P(ServiceLifeTest, InstalledStartedQueriedStoppedAndDeleted) {
    const QString binaryPath = ServiceCommandLine(QStringLiteral("-SERVICE --lifetime 120"));
    ASSERT_TRUE(SU_InstallService(binaryPath, FName, QStringLiteral("Zandrex test service"), {}, {}, false))
        << qPrintable(SU_LastErrorText.get());
    EXPECT_EQ(SU_LastErrorCode.load(), 0u);
    EXPECT_EQ(SU_GetServiceState({}, FName), kStopped);
    EXPECT_EQ(SU_GetServicePath({}, FName), binaryPath);

    EXPECT_FALSE(SU_InstallService(binaryPath, FName, QStringLiteral("again"), {}, {}, false));
    EXPECT_EQ(SU_LastErrorCode.load(), 1073u);
    EXPECT_EQ(SU_LastErrorText.get(), kAlreadyExists);

    ASSERT_TRUE(SU_StartService({}, FName)) << qPrintable(SU_LastErrorText.get());
    EXPECT_EQ(SU_GetServiceState({}, FName), kRunning);
    EXPECT_TRUE(SU_ServiceIsRunning({}, FName));
    EXPECT_EQ(SU_GetServicePath({}, FName), binaryPath);
    EXPECT_FALSE(SU_StartService({}, FName));
    EXPECT_EQ(SU_LastErrorText.get(), QStringLiteral("An instance of the service is already running."));

    ASSERT_TRUE(SU_StopService({}, FName)) << qPrintable(SU_LastErrorText.get());
    EXPECT_EQ(SU_GetServiceState({}, FName), kStopped);
    // Stopping a stopped service answers with its state, as the refused request does on Windows.
    EXPECT_TRUE(SU_StopService({}, FName));
    EXPECT_EQ(SU_LastErrorText.get(), QStringLiteral("The service has not been started."));

    ASSERT_TRUE(SU_DeleteService(FName)) << qPrintable(SU_LastErrorText.get());
    EXPECT_EQ(SU_GetServiceState({}, FName), kStateNone);
    EXPECT_EQ(SU_LastErrorText.get(), kDoesNotExist);
    EXPECT_FALSE(SU_ServiceExists({}, FName));
    EXPECT_EQ(SU_GetServicePath({}, FName), QString());
    EXPECT_FALSE(SU_StopService({}, FName));
    EXPECT_FALSE(SU_DeleteService(FName));
    EXPECT_EQ(SU_LastErrorCode.load(), 1060u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceLifeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Systemd" : "LocalSupervisor"; });

TEST_F(ServiceUtilsTest, UnknownNamesAndOtherMachinesGiveStateZero) {
    const struct {
        const char* machine;
        const char* name;
        uint32_t state;
        const char* text;
    } cases[] = {
        {"", "NoSuchService", 0, "The specified service does not exist as an installed service."},
        {"", "bad/name", 0, "The filename, directory name, or volume label syntax is incorrect."},
        {"\\\\elsewhere", "ZandrexService", 0, "The RPC server is unavailable."},
        {".", "ZandrexService", 1, "The operation completed successfully."},
        {"localhost", "ZandrexService", 1, "The operation completed successfully."},
    };
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(), kZandrex, QString::fromLatin1(kZandrexServiceDisplayName), {}, {}, false));
    for (const auto& test : cases) {
        EXPECT_EQ(SU_GetServiceState(QString::fromLatin1(test.machine), QString::fromLatin1(test.name)), test.state) << test.name;
        EXPECT_EQ(SU_LastErrorText.get(), QString::fromLatin1(test.text)) << test.name;
        // The process functions run the same query and keep their own text.
        SU_LastErrorText = QStringLiteral("untouched");
        EXPECT_EQ(PF_GetServiceState(QString::fromLatin1(test.machine), QString::fromLatin1(test.name)), test.state) << test.name;
        EXPECT_EQ(PF_LastServiceErrorText.get(), QString::fromLatin1(test.text)) << test.name;
        EXPECT_EQ(SU_LastErrorText.get(), QStringLiteral("untouched"));
    }
    EXPECT_TRUE(PF_ServiceExists({}, kZandrex));
    EXPECT_FALSE(PF_ServiceIsRunning({}, kZandrex));
}

TEST_F(ServiceUtilsTest, TheProgramsOwnServiceShortcuts) {
    bool running = true;
    QString path = QStringLiteral("untouched");
    SU_GetZandrexServicePath(running, path);
    EXPECT_FALSE(running);
    EXPECT_FALSE(SU_ZandrexServiceExists());

    const QString binaryPath = ServiceCommandLine();
    ASSERT_TRUE(SU_InstallService(binaryPath, kZandrex, QString::fromLatin1(kZandrexServiceDisplayName), {}, {}, false));
    EXPECT_TRUE(SU_ZandrexServiceExists());
    SU_GetZandrexServicePath(running, path);
    EXPECT_FALSE(running);
    EXPECT_EQ(path, QStringLiteral("untouched"));  // installed but stopped: left as it was

    ASSERT_TRUE(SU_StartZandrexService()) << qPrintable(SU_LastErrorText.get());
    SU_GetZandrexServicePath(running, path);
    EXPECT_TRUE(running);
    EXPECT_EQ(path, binaryPath);
}

// Started by a program that then ends, the service runs on in a session of its own, as root
// carrying the system-account mark, which it reads through the rights seam.
TEST_F(ServiceUtilsTest, AServiceOutlivesTheProgramThatStartedItAndRunsAsTheSystemAccount) {
    const QString report = FFolder->reportFolder() + QStringLiteral("/system.txt");
    const QString binaryPath = ServiceCommandLine(QStringLiteral("--report \"%1\"").arg(report));
    ASSERT_EQ(runProbe({QStringLiteral("install"), kZandrex, binaryPath}).value(0), QStringLiteral("1"));
    const QStringList started = runProbe({QStringLiteral("start"), kZandrex});
    ASSERT_EQ(started.value(0), QStringLiteral("1")) << qPrintable(started.join(u' '));

    EXPECT_EQ(SU_GetServiceState({}, kZandrex), kRunning);
    const uint32_t service = recordedProcess(kZandrex);
    ASSERT_NE(service, 0u);
    EXPECT_NE(::getsid(pid_t(service)), ::getsid(0));
    const QMap<QString, QString> facts = WaitForReport(report);
    EXPECT_EQ(facts.value(QStringLiteral("uid")), QStringLiteral("0"));
    EXPECT_EQ(facts.value(QStringLiteral("system")), QStringLiteral("1"));
    EXPECT_EQ(facts.value(QStringLiteral("sessionLeader")), QStringLiteral("1"));
    // Never the pipe its starter's caller reads to the end.
    EXPECT_EQ(facts.value(QStringLiteral("output")), QStringLiteral("/dev/null"));

    ASSERT_TRUE(SU_StopService({}, kZandrex)) << qPrintable(SU_LastErrorText.get());
    EXPECT_TRUE(WaitUntilEnded(service));
}

TEST_F(ServiceUtilsTest, WithAnAccountAndItsPasswordTheServiceRunsAsThatUser) {
    QString whyNot;
    const std::optional<TestAccounts> accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << qPrintable(whyNot);
    const struct {
        const char* what;
        QString password;
        uint32_t userId;
        const char* system;
    } cases[] = {
        {"account and password", accounts->plain.password, ::getpwnam(qPrintable(accounts->plain.name))->pw_uid, "0"},
        {"account without password: the system account", QString(), 0, "1"},
    };
    for (const auto& test : cases) {
        const QString report = FFolder->reportFolder() + QStringLiteral("/%1.txt").arg(test.system);
        const QString binaryPath = ServiceCommandLine(QStringLiteral("--report \"%1\"").arg(report));
        ASSERT_TRUE(SU_InstallService(binaryPath, kZandrex, kZandrex, accounts->plain.name, test.password, false)) << test.what;
        ASSERT_TRUE(SU_StartService({}, kZandrex)) << test.what << ": " << qPrintable(SU_LastErrorText.get());
        const QMap<QString, QString> facts = WaitForReport(report);
        EXPECT_EQ(facts.value(QStringLiteral("uid")), QString::number(test.userId)) << test.what;
        EXPECT_EQ(facts.value(QStringLiteral("system")), QLatin1String(test.system)) << test.what;
        ASSERT_TRUE(SU_StopService({}, kZandrex)) << test.what;
        ASSERT_TRUE(SU_DeleteService(kZandrex)) << test.what;
    }
}

TEST_F(ServiceUtilsTest, OnlyRootControlsServicesButAnyoneQueriesThem) {
    QString whyNot;
    const std::optional<TestAccounts> accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << qPrintable(whyNot);
    const QString user = accounts->plain.name;
    const QStringList refused = runProbe({QStringLiteral("install"), kZandrex, ServiceCommandLine()}, user);
    EXPECT_EQ(refused.value(0), QStringLiteral("0"));
    EXPECT_EQ(refused.value(1), QStringLiteral("Access is denied."));

    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(), kZandrex, kZandrex, {}, {}, false));
    EXPECT_EQ(runProbe({QStringLiteral("start"), kZandrex}, user).value(1), QStringLiteral("Access is denied."));
    EXPECT_EQ(runProbe({QStringLiteral("delete"), kZandrex}, user).value(0), QStringLiteral("0"));
    EXPECT_EQ(runProbe({QStringLiteral("state"), kZandrex}, user).value(0), QStringLiteral("1"));
}

TEST_F(ServiceUtilsTest, AStopTheServiceIgnoresGivesUpOnceTheBoundHasPassedOnTheProgramsClock) {
    // It reports once it ignores the request.
    const QString ready = FFolder->reportFolder() + QStringLiteral("/ready");
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(QStringLiteral("--ignore-term --report ") + ready), kZandrex, kZandrex, {}, {},
                                  false));
    ASSERT_TRUE(SU_StartService({}, kZandrex));
    ASSERT_FALSE(WaitForReport(ready).isEmpty());
    const RacingClock clock(std::chrono::seconds(1));
    const auto realStart = std::chrono::steady_clock::now();
    bool served = false;  // the thread's events run while it waits
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_FALSE(SU_StopService({}, kZandrex));
    EXPECT_TRUE(served);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, kServiceWaitBound / 2);
    EXPECT_EQ(SU_LastErrorText.get(), QStringLiteral("The service did not respond to the start or control request in a timely fashion."));
    EXPECT_EQ(SU_GetServiceState({}, kZandrex), kStopPending);
}

// The program's clock stands still: only the service's end can end the wait.
TEST_F(ServiceUtilsTest, AProgramThatExitsAtOnceIsNoStartedService) {
    const ManualClock clock;
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(QStringLiteral("--exit-now")), kZandrex, kZandrex, {}, {}, false));
    EXPECT_FALSE(SU_StartService({}, kZandrex));
    EXPECT_EQ(SU_GetServiceState({}, kZandrex), kStopped);
}

TEST_F(ServiceUtilsTest, ARunningServiceDeletedGoesOnceItStops) {
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(), kZandrex, kZandrex, {}, {}, false));
    ASSERT_TRUE(SU_StartService({}, kZandrex));
    ASSERT_TRUE(SU_DeleteService(kZandrex));
    EXPECT_EQ(SU_GetServiceState({}, kZandrex), kRunning);
    EXPECT_FALSE(SU_InstallService(ServiceCommandLine(), kZandrex, kZandrex, {}, {}, false));
    EXPECT_EQ(SU_LastErrorText.get(), QStringLiteral("The specified service has been marked for deletion."));
    EXPECT_TRUE(SU_StopService({}, kZandrex));
    EXPECT_EQ(SU_GetServiceState({}, kZandrex), kStateNone);
}

// The installer's steps as start-up runs them: present -> running -> stop, pause, delete, pause ->
// install -> present -> start.
bool RunInstallerSequence(const QString& binaryPath) {
    if (SU_ZandrexServiceExists()) {
        if (SU_ServiceIsRunning({}, kZandrex) && SU_StopService({}, kZandrex))
            Clock::sleepFor(std::chrono::milliseconds(2000));
        SU_DeleteService(kZandrex);
        Clock::sleepFor(std::chrono::milliseconds(2000));
    }
    SU_InstallService(binaryPath, kZandrex, QString::fromLatin1(kZandrexServiceDisplayName), {}, {}, false);
    return SU_ZandrexServiceExists() && SU_StartZandrexService();
}

TEST_F(ServiceUtilsTest, TheInstallerSequenceReplacesARunningServiceOnTheLocalSupervisor) {
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(QStringLiteral("old")), kZandrex, kZandrex, {}, {}, false));
    ASSERT_TRUE(SU_StartService({}, kZandrex));
    const uint32_t old = recordedProcess(kZandrex);
    const RacingClock clock(std::chrono::milliseconds(100));
    const QString binaryPath = ServiceCommandLine(QStringLiteral("new"));
    ASSERT_TRUE(RunInstallerSequence(binaryPath)) << qPrintable(SU_LastErrorText.get());
    EXPECT_EQ(SU_GetServicePath({}, kZandrex), binaryPath);
    EXPECT_NE(recordedProcess(kZandrex), old);
    EXPECT_TRUE(WaitUntilEnded(old));
    EXPECT_TRUE(SU_ServiceIsRunning({}, kZandrex));
}

TEST_F(ServiceUtilsTest, TheInstallerSequenceRunsUnchangedOnTheSystemdBackend) {
    QTemporaryDir units;
    FakeSystemctl systemctl(units.path());
    const std::unique_ptr<IServiceManager> systemd = CreateSystemdServiceManager({units.path(), systemctl.runner()});
    ServiceManager::setCurrent(systemd.get());
    const RacingClock clock(std::chrono::milliseconds(100));
    const QString unit = QStringLiteral("ZandrexService.service");
    ASSERT_TRUE(RunInstallerSequence(ServiceCommandLine(QStringLiteral("old"))));  // nothing to replace
    const QString binaryPath = ServiceCommandLine(QStringLiteral("new"));
    const bool replaced = RunInstallerSequence(binaryPath);
    ServiceManager::setCurrent(&FFolder->supervisor());
    ASSERT_TRUE(replaced) << qPrintable(SU_LastErrorText.get());
    EXPECT_TRUE(systemctl.active(unit));
    EXPECT_TRUE(systemctl.enabled(unit));
    QStringList verbs;
    for (const QStringList& call : systemctl.calls())
        if (call.value(0) != u"show")
            verbs << call.value(0);
    EXPECT_EQ(verbs.join(u' '), QStringLiteral("daemon-reload enable start stop disable daemon-reload daemon-reload enable start"));
    QFile written(units.filePath(unit));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(QByteArray("\nX-ZandrexBinaryPath=")));
}

TEST_F(ServiceUtilsTest, AStartThatStaysPendingGivesUpOnceTheBoundHasPassed) {
    QTemporaryDir units;
    FakeSystemctl systemctl(units.path());
    const std::unique_ptr<IServiceManager> systemd = CreateSystemdServiceManager({units.path(), systemctl.runner()});
    ServiceManager::setCurrent(systemd.get());
    const RacingClock clock(std::chrono::seconds(1));
    systemctl.holdStartsPending();
    const bool installed = SU_InstallService(ServiceCommandLine(), kZandrex, kZandrex, {}, {}, false);
    const bool started = SU_StartService({}, kZandrex);
    const QString text = SU_LastErrorText.get();
    const uint32_t state = SU_GetServiceState({}, kZandrex);
    ServiceManager::setCurrent(&FFolder->supervisor());
    ASSERT_TRUE(installed);
    EXPECT_FALSE(started);
    EXPECT_EQ(text, QStringLiteral("The service did not respond to the start or control request in a timely fashion."));
    EXPECT_EQ(state, 2u);
}

// The last-error variables are written by whichever thread calls.
TEST_F(ServiceUtilsTest, QueriesFromSeveralThreadsAtOnce) {
    ASSERT_TRUE(SU_InstallService(ServiceCommandLine(), kZandrex, kZandrex, {}, {}, false));
    std::atomic<int> wrong{0};
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread)
            threads.emplace_back([&] {
                for (int round = 0; round < 50; ++round) {
                    if (SU_GetServiceState({}, kZandrex) != kStopped || PF_GetServiceState({}, QStringLiteral("Nothing")) != 0)
                        ++wrong;
                    if (SU_LastErrorText.get().isEmpty() || PF_LastServiceErrorText.get().isEmpty())
                        ++wrong;
                }
            });
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
