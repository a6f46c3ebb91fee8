#include "companions/companion_part.h"
#include "companions/pipe_server.h"
#include "companions/pipe_server_functions.h"
#include "foundation/global_vars.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_main_form.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The process's own pipe server, as the start-up makes it; it lives until the process ends, so
// every test of this file shares it and sets its window and slots afresh.
class PipeServerFunctionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir root;
        DataRoots::setDataRoot(root.path());
        GV_PID = int32_t(::getpid());
        GF_StartAndConfigurePipeServer();
    }
    void SetUp() override {
        GV_DebugMode = true;
        server = GV_PipeServer();
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->isListening());
        server->setPrimaryForm(form.interfaceHandle<IMainFormInterface>());
    }
    void TearDown() override {
        server->setPrimaryForm({});
        server->changeHooks([](PipeServerHooks& hooks) { hooks = {}; });
        GV_PipeBridgeStarted = 0;
        GV_DebugMode = false;
    }
    void bridgeAnswers(const QString& folder) {
        server->changeHooks([folder](PipeServerHooks& hooks) {
            hooks.GetMouseTrap = [folder](const QString&, QString& found) {
                found = folder;
                return !folder.isEmpty();
            };
        });
    }

    RecordingMainForm form;
    TPipeServer* server = nullptr;
};

TEST_F(PipeServerFunctionsTest, DropPathGoesToTheControllerInTheWireShape) {
    ProgramLogCapture log;
    bridgeAnswers(QStringLiteral("/home/u/Desk top"));
    GF_GetDropPath(QStringLiteral("111222333"));
    EXPECT_EQ(form.Journal.calls(),
              QStringList(QStringLiteral(R"(SecureSendPackToPeer(111222333,0,|DropPath|C:\home\u\Desk top|,0,false,,3000))")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] DRAGDROP 3 - Start 111222333")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] send drag path /home/u/Desk top to 111222333")));

    form.script(QStringLiteral("SecureSendPackToPeer"), false);
    GF_GetDropPath(QStringLiteral("111222333"));
    EXPECT_TRUE(log.text().contains(QStringLiteral(R"([GF_GetDropPath] |DropPath|C:\home\u\Desk top| NOT sended)")));
}

TEST_F(PipeServerFunctionsTest, NoFolderFromTheBridgeSendsNothing) {
    ProgramLogCapture log;
    GF_GetDropPath(QStringLiteral("111222333"));  // no bridge enquiry at all
    bridgeAnswers(QString());
    GF_GetDropPath(QStringLiteral("111222333"));
    EXPECT_EQ(log.text().count(QStringLiteral("[GF_GetDropPath] DRAGDROP 3 - TPF_GetMouseTrap false")), 2);
    bridgeAnswers(QStringLiteral("/tmp/a|C:\\elsewhere"));
    GF_GetDropPath(QStringLiteral("111222333"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] drag path refused: ")));
    EXPECT_TRUE(form.Journal.calls().isEmpty());
}

// On the way out the bridge is asked to close, when it was started.
TEST_F(PipeServerFunctionsTest, ClosePipeAsksTheStartedBridgeToClose) {
    CompanionPart part;
    part.install();
    PipeEventRecorder received;
    PipeClient bridge({.events = received.clientEvents()});
    ASSERT_TRUE(bridge.connect(server->pipeName(), 5s));
    ASSERT_TRUE(bridge.sendLine(R"({"command":"WHOIAM","clienttype":"CLIPIPE"})").ok());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server->GetIdClientType(TCT_CLIPIPE) < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);

    GF_ClosePipe();  // the bridge was not started by this program
    GV_PipeBridgeStarted = 4242;
    GF_ClosePipe();
    // Lines to one connection keep their order: the mark comes after whatever the closes sent.
    server->SendMSgToClient(TCT_CLIPIPE, QStringLiteral(R"({"command":"MARK"})"));
    ASSERT_TRUE(received.waitForLines(0, 2));
    EXPECT_EQ(received.lines(0), QStringList({R"({"command":"REQCPIPE"})", R"({"command":"MARK"})"}));
}

}  // namespace
