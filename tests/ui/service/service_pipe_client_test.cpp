// The window's end of the service pipe against a pipe server of the test: the commands as bare
// objects with string values, and which answers set the service-done flag.

#include "foundation/global_vars.h"
#include "foundation/service_utils.h"
#include "platform/data_roots.h"
#include "platform/local_service_supervisor.h"
#include "platform/pipe_server.h"
#include "tests/support/poll_until.h"
#include "ui/other_instances.h"
#include "ui/service/service_pipe_client.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QTemporaryDir>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ServicePipeClientTest : public ::testing::Test {
protected:
    ServicePipeClientTest() { DataRoots::setDataRoot(Root.path()); }
    ~ServicePipeClientTest() override { DataRoots::setDataRoot(QString()); }

    QString received() {
        QMutexLocker lock(&Lock);
        return Received;
    }

    QTemporaryDir Root;  // keeps this test's pipe names apart from every other test's
    QMutex Lock;
    QString Received;  // guarded by Lock
    PipeServer Service{{.pipeName = QStringLiteral("remotepipeservice"), .events = {.dataIn = [this](int, const QString& text, bool) {
                            QMutexLocker lock(&Lock);
                            Received += text;
                        }}}};
};

TEST_F(ServicePipeClientTest, CommandsGoAsBareObjectsWithStringValues) {
    ASSERT_TRUE(Service.listen());
    GV_SessionID = 3;
    GV_PID = 4242;
    EXPECT_FALSE(SendStartInSessionThroughService(QStringLiteral("12ab")));
    ServicePipeClient client;
    EXPECT_TRUE(client.SendChangeModeToService(true));
    EXPECT_TRUE(SendStartInSessionThroughService(QStringLiteral("812")));
    const QString expected = QStringLiteral(R"({"command":"MUTLIUSER","state":"1"})"
                                            R"({"command":"STARTINSESSION","killpid":"812","session":"3"})");
    EXPECT_TRUE(PollUntil([&] { return received() == expected; }, [] { std::this_thread::sleep_for(10ms); }, 20s))
        << received().toStdString();
    GV_SessionID = 0;
}

TEST_F(ServicePipeClientTest, AStartThatEndsTheOtherCopiesHandsOverToTheServiceOnlyWhileItIsInstalled) {
    ASSERT_TRUE(Service.listen());
    const auto services = CreateLocalServiceSupervisor(Root.filePath(QStringLiteral("services")));
    ServiceManager::setCurrent(services.get());
    GV_SessionID = 3;
    QStringList terminated;
    const OtherInstancesParts parts{.otherInstances = [] { return QStringList{QStringLiteral("812"), QStringLiteral("813")}; },
                                    .askToClose = [](const QString&) { return true; },
                                    .sendTerminate = [&](const QString& processId) {
                                        terminated << processId;
                                        return true;
                                    },
                                    .wait = [](std::chrono::milliseconds) {}};
    // No service: each copy is told to end on its own pipe, and this start goes on.
    EXPECT_EQ(closeOtherIstancesBeforeStart(parts), OtherInstancesOutcome::GoOn);
    EXPECT_EQ(terminated, (QStringList{QStringLiteral("812"), QStringLiteral("813")}));
    // Installed: the service ends the first copy and starts the program in this session; this
    // start ends.
    ASSERT_TRUE(SU_InstallService(QStringLiteral("/bin/true"), QString::fromLatin1(kZandrexServiceName),
                                  QString::fromLatin1(kZandrexServiceDisplayName), {}, {}, false));
    terminated.clear();
    EXPECT_EQ(closeOtherIstancesBeforeStart(parts), OtherInstancesOutcome::EndProcess);
    EXPECT_TRUE(terminated.isEmpty());
    const QString expected = QStringLiteral(R"({"command":"STARTINSESSION","killpid":"812","session":"3"})");
    EXPECT_TRUE(PollUntil([&] { return received() == expected; }, [] { std::this_thread::sleep_for(10ms); }, 20s))
        << received().toStdString();
    ServiceManager::setCurrent(nullptr);
    GV_SessionID = 0;
}

TEST_F(ServicePipeClientTest, OnlyActDoneSetsTheServiceDoneFlag) {
    const std::pair<const char*, bool> rows[] = {
        {R"({"command":"ACTDONE"})", true},
        {R"({"command":"ACTDONE","extra":"1"})", true},
        {R"({"command":"actdone"})", false},
        {R"({"command":"CLOSEAREMOTE"})", false},
        {R"(["ACTDONE"])", false},
        {"ACTDONE", false},
        {"", false},
        {R"({"command":)", false},
    };
    for (const auto& [text, done] : rows) {
        ServicePipeClient client;
        client.CPipeToServiceDataIn(QString::fromUtf8(text));
        EXPECT_EQ(client.serviceDone(), done) << text;
    }
}

TEST_F(ServicePipeClientTest, WithoutAServiceNothingIsSentAndNothingIsWaitedFor) {
    ServicePipeClient client;
    EXPECT_FALSE(client.SendChangeModeToService(false));
    client.SendCloseMessaggeToService();  // returns at once: no pipe to wait on
    EXPECT_FALSE(client.serviceDone());
}

}  // namespace
