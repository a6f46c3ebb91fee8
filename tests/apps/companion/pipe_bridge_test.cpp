#include "apps/companion/pipe_bridge_answers.h"
#include "foundation/pipe_json.h"
#include "platform/pipe_client.h"
#include "platform/shared_memory_section.h"
#include "tests/apps/companion/main_program_pipe.h"

#include <QDir>
#include <QFile>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The bridge as the watchdog starts it, plus the pipe the second start asks.
class PipeBridgeTest : public MainProgramPipeTest {
protected:
    CompanionProcess& startBridge(const QString& script = {}, QProcessEnvironment environment = {}) {
        FArguments = {QStringLiteral("-version=3.1.0.7"), QStringLiteral("-pid=") + mainPid(),
                      QStringLiteral("-name=Zandrex Remote"), QStringLiteral("-service=0"), QStringLiteral("-debug=0")};
        CompanionProcess& bridge =
            startCompanion(QStringLiteral("CLIPIPE"), QStringLiteral("ZandrexRemoteBridge"), FArguments, script, environment);
        FBridgeConnection = connectionSaying(whoIam(QStringLiteral("CLIPIPE")));
        EXPECT_NE(FBridgeConnection, 0) << bridge.log().toStdString();
        return bridge;
    }

    // Sends a request over the main pipe and returns the bridge's next line, empty when none came.
    QString ask(const QString& request, std::chrono::milliseconds wait = 5s) {
        const int before = FEvents.lines(FBridgeConnection).size();
        EXPECT_TRUE(FServer->SendLine(FBridgeConnection, request).ok());
        if (!FEvents.waitForLines(FBridgeConnection, before + 1, wait))
            return {};
        return FEvents.lines(FBridgeConnection).value(before);
    }

    static QString pidSectionName() { return BridgePidSection::sectionName(::getuid()); }

    static uint32_t publishedPid() {
        const auto section = SharedMemorySection::openExisting(pidSectionName());
        if (!section || section->size() < 4)
            return 0;
        const uint8_t* bytes = section->data();
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    }

    QStringList FArguments;
    int FBridgeConnection = 0;
};

TEST_F(PipeBridgeTest, AnswersCommandLinePublishesItsPidAndGoesOnRequest) {
    CompanionProcess& bridge = startBridge();
    ASSERT_NE(FBridgeConnection, 0);
    EXPECT_EQ(publishedPid(), uint32_t(bridge.pid()));

    QString answer;
    PipeClient client({.delivery = PipeDelivery::CallingThread,
                       .events = {.dataIn = [&answer](const QString& text, bool eol) { answer += eol ? text : QString(); }}});
    ASSERT_TRUE(client.connect(QStringLiteral("ZRFGPBpipeipworks%1").arg(bridge.pid()), 2s)) << client.errorText().toStdString();
    ASSERT_TRUE(client.sendLine(QStringLiteral(R"({"command":"COMMANDLINE"})")).ok());
    for (int i = 0; i < 200 && answer.isEmpty(); ++i)
        client.doEvents(20ms);
    const PipeJsonReader reply(answer);
    const QString expected = bridge.programPath() + QStringLiteral(" -version=3.1.0.7 -pid=") + mainPid() +
                             QStringLiteral(" \"-name=Zandrex Remote\" -service=0 -debug=0");
    EXPECT_EQ(reply.textOr("$.command"), QStringLiteral("COMMANDLINE"));
    EXPECT_EQ(reply.textOr("$.cmdln"), expected);
    EXPECT_TRUE(reply.textOr("$.cmdln").contains(QStringLiteral(" -pid=") + mainPid()));
    client.disconnect();

    ASSERT_TRUE(FServer->SendLine(FBridgeConnection, QStringLiteral(R"({"command":"REQCPIPE"})")).ok());
    EXPECT_EQ(bridge.waitForExit(), 0);
    EXPECT_EQ(SharedMemorySection::openExisting(pidSectionName()), nullptr);
}

TEST_F(PipeBridgeTest, AnswersProxyAndDropTargetEnquiries) {
    struct Case {
        const char* name;
        QMap<QString, QString> variables;
        QString script;
        QString request;
        QString answer;  // empty: silent
    };
    const QString reqmotcb = QStringLiteral(R"({"command":"REQMOTCB","peer":"555"})");
    const std::vector<Case> cases{
        {"proxy found", {{"http_proxy", "http://proxy.test:3128/"}}, {}, QStringLiteral(R"({"command":"PROXYINFO"})"),
         QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_host":"proxy.test","proxy_port":"3128"})")},
        {"no proxy", {}, {}, QStringLiteral(R"({"command":"PROXYINFO"})"), QStringLiteral(R"({"command":"PROXYINFO","found":"0"})")},
        {"drop folder", {{kDropFolderVariable, "/home/u/Drop Here"}}, {}, reqmotcb,
         QStringLiteral(R"({"command":"REQMOTCB","peer":"555","droppath":"/home/u/Drop Here"})")},
        {"empty drop folder", {{kDropFolderVariable, ""}}, {}, reqmotcb, QStringLiteral(R"({"command":"REQMOTCB","peer":"555","droppath":""})")},
        {"wrong peer", {}, QStringLiteral(R"(on REQMOTCB send {"command":"REQMOTCB","peer":"999","droppath":"/x"})"), reqmotcb,
         QStringLiteral(R"({"command":"REQMOTCB","peer":"999","droppath":"/x"})")},
        {"silent", {}, QStringLiteral("on PROXYINFO ignore"), QStringLiteral(R"({"command":"PROXYINFO"})"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = companionEnvironment();
        for (auto it = c.variables.cbegin(); it != c.variables.cend(); ++it)
            environment.insert(it.key(), it.value());
        CompanionProcess& bridge = startBridge(c.script, environment);
        ASSERT_NE(FBridgeConnection, 0);
        EXPECT_EQ(ask(c.request, c.answer.isEmpty() ? 500ms : 5s), c.answer);
        EXPECT_TRUE(bridge.waitForReceivedLine(c.request));
        ASSERT_TRUE(FServer->SendLine(FBridgeConnection, QStringLiteral(R"({"command":"REQCPIPE"})")).ok());
        EXPECT_EQ(bridge.waitForExit(), 0);
    }
}

TEST_F(PipeBridgeTest, SendsItsScriptedRequests) {
    const QString script = QStringLiteral(
        "send {\"command\":\"WAKEUP\"}\nsend {\"command\":\"CLIPCHANGETXT\",\"txt\":\"hi\"}\nafter 100 send {\"command\":\"CRTSKRE\",\"success\":\"1\"}\n");
    startBridge(script);
    ASSERT_NE(FBridgeConnection, 0);
    ASSERT_TRUE(FEvents.waitForLines(FBridgeConnection, 4));
    EXPECT_EQ(FEvents.lines(FBridgeConnection).mid(1),
              (QStringList{R"({"command":"WAKEUP"})", R"({"command":"CLIPCHANGETXT","txt":"hi"})", R"({"command":"CRTSKRE","success":"1"})"}));
}

TEST_F(PipeBridgeTest, OpensAddressesOnlyWhenItsSettingAllowsIt) {
    // A stand-in for xdg-open that writes down what it was asked to open.
    const QString bin = FRoot.filePath(QStringLiteral("bin"));
    const QString opened = FRoot.filePath(QStringLiteral("opened.txt"));
    QDir().mkpath(bin);
    QFile opener(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The record appears whole (written aside, then renamed): the test reads it once it exists.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(opened).toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString openUrl = QStringLiteral(R"({"command":"OPENURL","url":"https://example.test/a?b=c"})");
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        QProcessEnvironment environment = companionEnvironment();
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        if (allowed)
            environment.insert(QStringLiteral("ZR_COMPANION_OPEN_URLS"), QStringLiteral("1"));
        CompanionProcess& bridge = startBridge({}, environment);
        ASSERT_NE(FBridgeConnection, 0);
        ASSERT_TRUE(FServer->SendLine(FBridgeConnection, openUrl).ok());
        // The answer to a later request shows the address was handled.
        EXPECT_FALSE(ask(QStringLiteral(R"({"command":"PROXYINFO"})")).isEmpty());
        EXPECT_TRUE(bridge.waitForReceivedLine(openUrl));
        const auto deadline = std::chrono::steady_clock::now() + (allowed ? 10s : 300ms);
        while (!QFile::exists(opened) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(QFile::exists(opened), allowed);
    }
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("https://example.test/a?b=c\n"));
}

}  // namespace
