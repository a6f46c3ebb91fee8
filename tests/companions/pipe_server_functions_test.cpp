#include "companions/pipe_server_functions.h"
#include "tests/companions/pipe_server_fixture.h"
#include "tests/support/program_log_capture.h"

namespace {

class PipeServerFunctionsTest : public PipeServerFixture {
protected:
    void TearDown() override {
        GV_PipeBridgeStarted = 0;
        PipeServerFixture::TearDown();
    }
    // The pipe bridge's answer to the drop-target enquiry; an empty folder is no answer.
    void bridgeAnswers(const QString& folder) {
        server->changeHooks([folder](PipeServerHooks& hooks) {
            hooks.GetMouseTrap = [folder](const QString&, QString& found) {
                found = folder;
                return !folder.isEmpty();
            };
        });
    }
};

TEST_F(PipeServerFunctionsTest, DropPathGoesToTheControllerInTheWireShape) {
    ProgramLogCapture log;
    bridgeAnswers(QStringLiteral("/home/u/Desk top"));
    GetDropPathThrough(server.get(), QStringLiteral("111222333"));
    EXPECT_EQ(journal(), QStringList(QStringLiteral(R"(SecureSendPackToPeer(111222333,0,|DropPath|C:\home\u\Desk top|,0,false,,3000))")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] DRAGDROP 3 - Start 111222333")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] send drag path /home/u/Desk top to 111222333")));

    form.script(QStringLiteral("SecureSendPackToPeer"), false);
    GetDropPathThrough(server.get(), QStringLiteral("111222333"));
    EXPECT_TRUE(log.text().contains(QStringLiteral(R"([GF_GetDropPath] |DropPath|C:\home\u\Desk top| NOT sended)")));
}

TEST_F(PipeServerFunctionsTest, NoFolderFromTheBridgeSendsNothing) {
    ProgramLogCapture log;
    GetDropPathThrough(nullptr, QStringLiteral("111222333"));  // no pipe server
    GetDropPathThrough(server.get(), QStringLiteral("111222333"));  // nobody asks the bridge
    bridgeAnswers(QString());
    GetDropPathThrough(server.get(), QStringLiteral("111222333"));
    EXPECT_EQ(log.text().count(QStringLiteral("[GF_GetDropPath] DRAGDROP 3 - TPF_GetMouseTrap false")), 3);
    bridgeAnswers(QStringLiteral("/tmp/a|C:\\elsewhere"));
    GetDropPathThrough(server.get(), QStringLiteral("111222333"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_GetDropPath] drag path refused: ")));
    EXPECT_TRUE(journal().isEmpty());
}

// On the way out the bridge is asked to close, when it was started.
TEST_F(PipeServerFunctionsTest, ClosePipeAsksTheStartedBridgeToClose) {
    auto bridge = connectClient();
    bridge->send(R"({"command":"WHOIAM","clienttype":"CLIPIPE"})");
    callsAfterHandling(*bridge);

    ClosePipeBridge(nullptr);
    ClosePipeBridge(server.get());  // the bridge was not started by this program
    GV_PipeBridgeStarted = 4242;
    ClosePipeBridge(server.get());
    // Lines to one connection keep their order: the mark comes after whatever the closes sent.
    server->SendMSgToClient(TCT_CLIPIPE, QStringLiteral(R"({"command":"MARK"})"));
    ASSERT_TRUE(bridge->waitForLines(2));
    EXPECT_EQ(bridge->lines(), QStringList({R"({"command":"REQCPIPE"})", R"({"command":"MARK"})"}));
}

}  // namespace
