#include "tests/server/signalling_hub_fixture.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scoped_environment.h"
#include "tools/localservice/connect_proxy.h"
#include "tools/localservice/fault_relay.h"
#include "foundation/date_time_utils.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/sanitizer_slowdown.h"

#include <QNetworkProxyFactory>
#include <QRegularExpression>

namespace {

// The hub through a fault relay in front of the service.
class SignallingHubRelayTest : public SignallingHubTest {
protected:
    void SetUp() override {
        SignallingHubTest::SetUp();
        Relay = std::make_unique<FaultRelay>(Service.port());
        ASSERT_NE(Relay->port(), 0);
        PointAt(Relay->port());
    }
    void TearDown() override {
        SignallingHubTest::TearDown();
        Relay.reset();
    }

    // Ends the hub's connection at the relay and waits for the hub to see the loss.
    void LoseConnection() {
        ASSERT_TRUE(PumpUntil([&] { return Hub->isConnected() && !Hub->disconnected(); })) << "not connected";
        Relay->resetAll();
        ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); })) << "the loss never reached the hub";
    }
    // Moves the clock on in one step and waits for the tries it lets through to end.
    uint64_t AdvanceAndCountOpens(std::chrono::seconds step, std::chrono::milliseconds quiet = 250ms) {
        const uint64_t before = Hub->linkCounters().opens;
        Clock.advance(step);
        PumpFor(quiet);
        return Hub->linkCounters().opens - before;
    }
    // Checks that each of the next tries comes exactly after its interval in `seconds`: none a
    // second before, one at the second. Each try must be refused (the relay refuses).
    void ExpectTriesAfter(const std::vector<int>& seconds) {
        for (const int interval : seconds) {
            const SignallingLinkCounters before = Hub->linkCounters();
            EXPECT_EQ(AdvanceAndCountOpens(std::chrono::seconds(interval - 1), 150ms), 0u)
                << "a try before its " << interval << " s";
            Clock.advance(1s);
            ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().opens == before.opens + 1; }))
                << "no try after " << interval << " s";
            // The refused try must have ended before the clock moves on.
            ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().failedOpens == before.failedOpens + 1; }));
        }
    }

    std::unique_ptr<FaultRelay> Relay;
};

struct BackoffCase {
    const char* name;
    int lastActivityAgeSeconds;  // -1: never recorded
    std::vector<int> intervals;
};

class ReconnectBackoffThroughTheService : public SignallingHubRelayTest,
                                          public ::testing::WithParamInterface<BackoffCase> {};

struct ReasonCase {
    const char* name;
    CT_TReasonsToDisconnect reason;
    bool stopping;
};

class LeavingTheGateway : public SignallingHubTest, public ::testing::WithParamInterface<ReasonCase> {};

}  // namespace

TEST_F(SignallingHubRelayTest, LogsInOnEveryConnectAsTheSystemOrTheSessionUser) {
    StartAndLogIn();
    EXPECT_EQ(LoginUsers, QStringList{QStringLiteral("SYSTEM")});

    GV_MultiUser = true;
    GV_SessionUserName = QStringLiteral("alice");
    const uint64_t before = Service.journal().lastSequence();
    LoseConnection();
    EXPECT_EQ(Window.State, CT_TClientState::Disconnected);
    // No activity ever recorded: the watchdog waits 10 s.
    EXPECT_EQ(AdvanceAndCountOpens(9s), 0u);
    Clock.advance(1s);
    ASSERT_TRUE(AwaitLogin(before));
    EXPECT_EQ(LoginUsers, (QStringList{QStringLiteral("SYSTEM"), QStringLiteral("alice")}));
    EXPECT_TRUE(ServiceReceived(LoginFrameText, before));
    GV_MultiUser = false;
}

TEST_F(SignallingHubTest, AnEmptyLoginFrameIsLoggedAndNothingSent) {
    ProgramLogCapture log;
    LoginFrameText.clear();
    MakeHub();
    Hub->StartSocketConnection();
    ASSERT_TRUE(PumpUntil([&] { return log.text().contains(QStringLiteral("[WebSocketConnect]: ERR Message login void ")); }));
    EXPECT_TRUE(Hub->isConnected());
    PumpFor(200ms);
    EXPECT_EQ(LoginsAfter(0), 0);
    EXPECT_EQ(Hub->linkCounters().sent, 0u);
}

TEST_F(SignallingHubTest, PingIsAnsweredOnTheLinkThreadAndEverythingElseReachesTheDispatcher) {
    StartAndLogIn();
    ASSERT_TRUE(PumpUntil([&] { return Dispatched.size() == 1; })) << "the login answer";
    Dispatched.clear();
    const QString id = Id();
    // The main thread does not run while the service pings: the link answers by itself.
    uint64_t before = Service.journal().lastSequence();
    ASSERT_TRUE(Service.sendText(id, QStringLiteral("ping")));
    EXPECT_TRUE(ServiceReceived(QStringLiteral("pong"), before));

    const QString jsonPing = QStringLiteral("{\"msg\":\"ping\",\"ping\":\"ping\"}");
    for (const QString& text : {QStringLiteral("ping "), jsonPing, QStringLiteral("IDNOTFOUND"), QStringLiteral("ping")})
        ASSERT_TRUE(Service.sendText(id, text));
    EXPECT_TRUE(ServiceReceived(QStringLiteral("pong"), Service.journal().lastSequence() - 2));
    ASSERT_TRUE(PumpUntil([&] { return GV_NewConnectionParam.get().Error; }));
    PumpFor(100ms);
    EXPECT_EQ(Dispatched, (QStringList{QStringLiteral("ping "), jsonPing}));
    EXPECT_EQ(GV_NewConnectionParam.get().ErrorType, QStringLiteral("IDNOTFOUND"));
    EXPECT_EQ(Hub->linkCounters().textPongs, 2u);
}

TEST_F(SignallingHubRelayTest, AWithheldPongDropsTheLinkAfterFifteenAndThreeSecondsAndTheWatchdogReconnects) {
    StartAndLogIn();
    // Pongs that come keep the link.
    Clock.advance(15s);
    ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().pongs == 1; }));
    Clock.advance(3s);
    PumpFor(200ms);
    EXPECT_TRUE(Hub->isConnected());
    EXPECT_FALSE(Hub->disconnected());

    Relay->holdToClient(true);
    Clock.advance(12s);
    ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().heartbeats == 2; }));
    Clock.advance(2s);
    PumpFor(200ms);
    EXPECT_TRUE(Hub->isConnected()) << "dropped before the 3 s were up";
    Clock.advance(1s);
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    EXPECT_EQ(Hub->linkCounters().pongs, 1u);

    Relay->holdToClient(false);
    const uint64_t before = Service.journal().lastSequence();
    Clock.advance(10s);
    EXPECT_TRUE(AwaitLogin(before));
    EXPECT_TRUE(PumpUntil([&] { return Hub->isConnected() && !Hub->disconnected(); }));
}

TEST_F(SignallingHubRelayTest, AnOpeningThatHangsIsAbandonedAfterFiveSecondsAndTriedAgain) {
    // The service never hears the handshake.
    Relay->holdToServer(true);
    MakeHub();
    Hub->StartSocketConnection();
    ASSERT_TRUE(PumpUntil([&] { return Relay->tunnelCount() == 1; }));
    Clock.advance(4s);
    PumpFor(200ms);
    EXPECT_EQ(Hub->linkCounters().failedOpens, 0u);
    Clock.advance(1s);
    ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().failedOpens == 1; }));
    EXPECT_FALSE(Hub->disconnected()) << "a try that never connected is no loss";

    Relay->holdToServer(false);
    const uint64_t before = Service.journal().lastSequence();
    Clock.advance(3s);
    EXPECT_TRUE(AwaitLogin(before));
}

TEST_F(SignallingHubTest, TheHeartbeatNudgesThePointerOnlyWhenSleepIsPreventedAndTheUserIsIdle) {
    StartAndLogIn();
    struct Step {
        bool prevent;
        int32_t idle;
        int nudges;
    };
    int heartbeats = 0;
    for (const Step step : {Step{false, 600, 0}, Step{true, 49, 0}, Step{true, 50, 1}, Step{true, 3600, 2}}) {
        GV_PreventSystemSleep = step.prevent;
        IdleSeconds = step.idle;
        Clock.advance(15s);
        ++heartbeats;
        ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().pongs == uint64_t(heartbeats); }));
        PumpFor(50ms);
        EXPECT_EQ(Window.count(QStringLiteral("SimulateMouseActivity")), step.nudges) << step.idle;
    }
}

TEST_P(ReconnectBackoffThroughTheService, TriesComeAtTheIntervalsOfTheLastActivityAndFromTheThirdEverySixtySeconds) {
    StartAndLogIn();
    const int age = GetParam().lastActivityAgeSeconds;
    GV_LastMessageTime = age < 0 ? TDateTime(0) : QDateTimeToDateTime(Clock.currentDateTime().addSecs(-age));
    Relay->refuseFor(24h);
    LoseConnection();
    ExpectTriesAfter(GetParam().intervals);
    EXPECT_FALSE(Hub->isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Ages, ReconnectBackoffThroughTheService,
    ::testing::Values(BackoffCase{"TwentyFiveSeconds", 25, {3, 3, 3, 60, 60}},
                      BackoffCase{"NeverRecorded", -1, {10, 10, 10, 60}},
                      BackoffCase{"TwoHours", 7200, {10, 10, 10, 60}},
                      BackoffCase{"ThreeDays", 3 * 86400, {20, 20, 20, 60}},
                      BackoffCase{"AMonth", 30 * 86400, {30, 30, 30, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignallingHubRelayTest, OfflineTriesAreSkippedAndNotCounted) {
    StartAndLogIn();
    GV_LastMessageTime = QDateTimeToDateTime(Clock.currentDateTime().addSecs(-25));
    Relay->refuseFor(24h);
    LoseConnection();
    Online.setConnected(false);
    EXPECT_EQ(AdvanceAndCountOpens(3s), 0u);
    EXPECT_EQ(AdvanceAndCountOpens(3s), 0u);
    EXPECT_EQ(Hub->linkCounters().skippedTries, 2u);
    Online.setConnected(true);
    // Count and interval as before: three tries 3 s apart, then 60 s.
    ExpectTriesAfter({3, 3, 3, 60});
}

TEST_F(SignallingHubRelayTest, LossesShareOneCountUntilAnAuthorisedLoginResetsIt) {
    StartAndLogIn();
    GV_LastMessageTime = QDateTimeToDateTime(Clock.currentDateTime().addSecs(-5));
    // Two losses, each followed by one try that connects again.
    for (int loss = 0; loss < 2; ++loss) {
        LoseConnection();
        const uint64_t before = Service.journal().lastSequence();
        Clock.advance(3s);
        ASSERT_TRUE(AwaitLogin(before));
        ASSERT_TRUE(PumpUntil([&] { return !Hub->disconnected(); }));
    }
    // The first try after the third loss is the third counted one: 60 s follow it.
    Relay->refuseFor(24h);
    LoseConnection();
    ExpectTriesAfter({3, 60});

    // What the authorised login answer does: the next loss starts counting again.
    Relay->refuseFor(0ms);
    Clock.advance(60s);
    ASSERT_TRUE(PumpUntil([&] { return Hub->isConnected() && !Hub->disconnected(); }));
    Hub->ResetWatchdog();
    GV_LastMessageTime = QDateTimeToDateTime(Clock.currentDateTime().addSecs(-5));
    Relay->refuseFor(24h);
    LoseConnection();
    ExpectTriesAfter({3, 3, 3, 60});
}

TEST_F(SignallingHubTest, EightThreadsSendingAThousandFramesEachArriveWhole) {
    StartAndLogIn();
    constexpr int kThreads = 8;
    constexpr int kFrames = 1000;
    const QString id = Id();
    const uint64_t start = Service.journal().lastSequence();
    std::atomic<int> submitted{0};
    std::atomic<int> seen{0};
    std::vector<std::jthread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            // A padding that makes frames span several writes of the socket.
            const QString padding(200 + 97 * t, QLatin1Char('a' + t));
            for (int n = 0; n < kFrames; ++n) {
                // The service's journal keeps the last 4096 entries: stay well within its window.
                while (submitted.load() - seen.load() > 1200)
                    std::this_thread::sleep_for(1ms);
                ++submitted;
                Hub->SendToSocketServer(QStringLiteral("{\"msg\":\"load\",\"t\":\"%1\",\"n\":\"%2\",\"p\":\"%3\"}")
                                            .arg(t)
                                            .arg(n)
                                            .arg(padding));
            }
        });
    std::vector<int> next(kThreads, 0);
    uint64_t read = start;
    int faults = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (seen.load() < kThreads * kFrames && std::chrono::steady_clock::now() < deadline && faults == 0) {
        const std::vector<JournalEntry> entries = Service.journal().entriesFrom(read + 1);
        if (!entries.empty() && entries.front().sequence != read + 1) {
            ADD_FAILURE() << "the journal moved on before it was read";
            break;
        }
        for (const JournalEntry& entry : entries) {
            read = entry.sequence;
            if (entry.kind != JournalKind::FrameIn || entry.peer != id)
                continue;
            const nlohmann::ordered_json frame = nlohmann::ordered_json::parse(entry.text.toStdString(), nullptr, false);
            if (frame.is_discarded() || frame.value("msg", "") != "load") {
                ADD_FAILURE() << "not a whole frame: " << entry.text.left(80).toStdString();
                ++faults;
                break;
            }
            const int t = std::stoi(frame.value("t", "0"));
            const int n = std::stoi(frame.value("n", "0"));
            const QString padding(200 + 97 * t, QLatin1Char('a' + t));
            EXPECT_EQ(n, next[t]) << "thread " << t;
            EXPECT_EQ(QString::fromStdString(frame.value("p", "")), padding);
            next[t] = n + 1;
            ++seen;
        }
        std::this_thread::sleep_for(2ms);
    }
    senders.clear();
    EXPECT_EQ(seen.load(), kThreads * kFrames);
    EXPECT_EQ(next, std::vector<int>(kThreads, kFrames));
    EXPECT_EQ(Hub->linkCounters().dropped, 0u);
}

TEST_F(SignallingHubTest, AnOversizedMessageFromTheServiceEndsTheConnectionAndTheWatchdogRecovers) {
    StartAndLogIn();
    ASSERT_TRUE(PumpUntil([&] { return Dispatched.size() == 1; })) << "the login answer";
    const QString huge(int(SignallingLink::kMaxIncomingMessageBytes) + 1024, QLatin1Char('x'));
    ASSERT_TRUE(Service.sendText(Id(), huge));
    // The service frames and the link reads 16 MiB first: many times slower in a sanitizer build.
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }, SanitizerScaled(kSignallingWait)));
    EXPECT_EQ(Dispatched.size(), 1);
    const uint64_t before = Service.journal().lastSequence();
    Clock.advance(10s);
    EXPECT_TRUE(AwaitLogin(before));
}

TEST_F(SignallingHubTest, AFrameSentWhileNotConnectedIsDropped) {
    MakeHub();
    Hub->SendToSocketServer(QStringLiteral("{\"msg\":\"early\"}"));
    Hub->SendToSocketServer(QString());
    ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().dropped == 1; }));
    StartAndLogIn();
    EXPECT_FALSE(ServiceReceived(QStringLiteral("{\"msg\":\"early\"}"), 0, 300ms));
}

TEST_P(LeavingTheGateway, FollowsTheReasonTable) {
    ProgramLogCapture log;
    StartAndLogIn();
    const bool stopping = GetParam().stopping;
    EXPECT_TRUE(Hub->DisconnectFromGateway(GetParam().reason));
    EXPECT_EQ(Hub->terminating(), stopping);
    EXPECT_EQ(Window.count(QStringLiteral("StopAllThreads")), stopping ? 1 : 0);
    EXPECT_EQ(Window.count(QStringLiteral("CloseAllConrtolConnection %1").arg(int(GetParam().reason))), stopping ? 1 : 0);
    EXPECT_EQ(Rtc->Active(), !stopping);
    // The socket stops, and stays stopped: only a start opens it again.
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected() && Id().isEmpty(); }));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[WebSocketDisconnect]:Disconnected from the gateway  [")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Connection lost from the gateway")));
    const uint64_t opens = Hub->linkCounters().opens;
    Clock.advance(120s);
    PumpFor(200ms);
    EXPECT_EQ(Hub->linkCounters().opens, opens);
    EXPECT_EQ(log.text().contains(QStringLiteral("[DisconnectFromGateway]: toChangeServer done")),
              GetParam().reason == CT_TReasonsToDisconnect::toChangeServer);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LeavingTheGateway,
    ::testing::Values(ReasonCase{"Update", CT_TReasonsToDisconnect::toUpdate, true},
                      ReasonCase{"Restart", CT_TReasonsToDisconnect::toRestart, true},
                      ReasonCase{"Disconnect", CT_TReasonsToDisconnect::toDisconnect, true},
                      ReasonCase{"InstallService", CT_TReasonsToDisconnect::toIstallService, true},
                      ReasonCase{"ChangeDisplaySettings", CT_TReasonsToDisconnect::toChangeDisplaySettings, true},
                      ReasonCase{"RestartSystem", CT_TReasonsToDisconnect::toRestartSystem, true},
                      ReasonCase{"RefreshConnection", CT_TReasonsToDisconnect::toRefreshConnection, false},
                      ReasonCase{"ChangeServer", CT_TReasonsToDisconnect::toChangeServer, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignallingHubTest, RefreshingTheConnectionClearsTheTerminationFlag) {
    StartAndLogIn();
    EXPECT_TRUE(Hub->DisconnectFromGateway(CT_TReasonsToDisconnect::toRestart));
    EXPECT_TRUE(Hub->terminating());
    EXPECT_TRUE(Hub->DisconnectFromGateway(CT_TReasonsToDisconnect::toRefreshConnection));
    EXPECT_FALSE(Hub->terminating());
}

TEST_F(SignallingHubTest, LosingOnlyTheServiceKeepsARunningSession) {
    StartAndLogIn();
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    ASSERT_NE(Rtc->AddPeer(QStringLiteral("peer-1"), Rtc->FindEndPoint(), false, values), nullptr);
    Control->Connect();
    ASSERT_TRUE(Control->Connected());
    ASSERT_TRUE(Service.closeConnection(Id(), QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    EXPECT_EQ(Window.State, CT_TClientState::Disconnected);
    EXPECT_TRUE(Control->Connected());
    EXPECT_TRUE(Rtc->Active());
    EXPECT_EQ(Window.count(QStringLiteral("CloseAllConrtolConnection %1").arg(int(CT_TReasonsToDisconnect::toDisconnect))), 0);
    EXPECT_EQ(Window.count(QStringLiteral("ResetOperatorInfo")), 1);
}

TEST_F(SignallingHubTest, LosingTheServiceWithoutPeersDisconnectsTheSessionComponent) {
    StartAndLogIn();
    Control->Connect();
    Window.Action = TUserFinality::ufClose;
    ASSERT_TRUE(Service.closeConnection(Id(), QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    EXPECT_FALSE(Control->Connected());
    EXPECT_TRUE(Rtc->Active());
    // While the window closes, only the program-wide operator session is cleared.
    EXPECT_EQ(Window.count(QStringLiteral("ResetOperatorInfo")), 0);
}

TEST_F(SignallingHubTest, LosingTheInternetEndsEverySession) {
    StartAndLogIn();
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    ASSERT_NE(Rtc->AddPeer(QStringLiteral("peer-1"), Rtc->FindEndPoint(), false, values), nullptr);
    Control->Connect();
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.sToken = QStringLiteral("token"); });
    Online.setConnected(false);
    ASSERT_TRUE(Service.closeConnection(Id(), QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    EXPECT_EQ(Window.State, CT_TClientState::NoInternet);
    EXPECT_EQ(Window.count(QStringLiteral("CloseAllConrtolConnection %1").arg(int(CT_TReasonsToDisconnect::toDisconnect))), 1);
    EXPECT_FALSE(Rtc->Active());
    EXPECT_FALSE(Control->Connected());
    EXPECT_TRUE(GV_OperatorInfo.get().sToken.isEmpty());
}

TEST_F(SignallingHubTest, ReconnectingAClosedLinkStartsAtOnceAndAnOpenOneAfterItClosed) {
    ProgramLogCapture log;
    MakeHub();
    uint64_t before = Service.journal().lastSequence();
    Hub->ReconnectToSocketServer();
    ASSERT_TRUE(AwaitLogin(before));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Disconnect from server in")));

    ASSERT_TRUE(PumpUntil([&] { return Hub->isConnected(); }));
    before = Service.journal().lastSequence();
    Hub->ReconnectToSocketServer();
    // The wait ended when the link closed, not at its limit.
    const QRegularExpressionMatch waited =
        QRegularExpression(QStringLiteral(R"(\[TTHConnectToSocektServer\.Execute\]: Disconnect from server in (\d+))")).match(log.text());
    ASSERT_TRUE(waited.hasMatch()) << log.text().toStdString();
    EXPECT_LT(waited.captured(1).toInt(), int(ServerHub::kReconnectWaitLimit.count()));
    EXPECT_TRUE(AwaitLogin(before));
}

TEST_F(SignallingHubTest, WithoutTheNativeLibraryTheLinkIsNeverOpened) {
    Rtc.reset();
    Control->SetClientWebRTC(nullptr);
    MakeHub();
    Hub->StartSocketConnection();
    EXPECT_EQ(Hub->clientState(), CT_TClientState::DLLProblem);
    EXPECT_EQ(Window.State, CT_TClientState::DLLProblem);
    PumpFor(200ms);
    EXPECT_EQ(Hub->linkCounters().opens, 0u);
}

TEST_F(SignallingHubTest, AServiceCertificateOutsideTheCaFileIsRefused) {
    ProgramLogCapture log;
    LocalService other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(WriteSConfTrusting(other.caFilePath()));
    MakeHub();
    Hub->StartSocketConnection();
    ASSERT_TRUE(PumpUntil([&] { return Hub->linkCounters().failedOpens == 1; }));
    EXPECT_FALSE(Hub->isConnected());
    EXPECT_TRUE(PumpUntil([&] { return log.text().contains(QStringLiteral("[WebSocketError]: ")); }));
    EXPECT_EQ(LoginsAfter(0), 0);
}

TEST_F(SignallingHubTest, TheConfiguredProxyCarriesTheLink) {
    ConnectProxy proxy;
    ASSERT_NE(proxy.port(), 0);
    SharedNetworkSettings::setConfiguredProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    StartAndLogIn();
    EXPECT_EQ(proxy.tunnelsOpened(), 1);
}

TEST_F(SignallingHubTest, AProxyOfTheEnvironmentIsNotUsed) {
    ScopedEnvironment https("https_proxy", "http://127.0.0.1:9");
    ScopedEnvironment upper("HTTPS_PROXY", "http://127.0.0.1:9");
    ScopedEnvironment all("all_proxy", "http://127.0.0.1:9");
    ScopedEnvironment plain("http_proxy", "http://127.0.0.1:9");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    StartAndLogIn();
    QNetworkProxyFactory::setUseSystemConfiguration(false);
}
