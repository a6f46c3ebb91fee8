// The viewer kept warm while an ID is typed, with the companion stand-in as the viewer: started
// once for no host, taken by the preparation or the host's first line and told its host in the
// greeting; replaced by a viewer started the old way when it has ended, never listens or was
// started with other settings; warm again when no line took it; ended with the links.

#include "platform/process_spawner.h"
#include "tests/viewerlink/viewer_road_fixture.h"

#include <csignal>
#include <string>

namespace {

const QString kOfferPayload = QStringLiteral(R"({"type":"offer","sdp":"v=0\r\ns=- \u00e9\r\n"})");

QStringList HostFrames(const ScriptedSignallingClient& host, const QString& to) {
    return {host.peerMessage(to, QStringLiteral("offer"), kOfferPayload),
            host.peerMessage(to, QStringLiteral("candidate"),
                             QStringLiteral(R"({"label":0,"id":"0","candidate":"candidate:1 1 UDP 2122260223 127.0.0.1 50000 typ host"})"))};
}

}  // namespace

class WarmViewerTest : public ViewerRoadTest {
protected:
    // Started for no host: neither the host nor its device is on its command line.
    uint32_t WarmViewer() {
        Links->KeepAViewerWarm();
        if (StartedViewers().size() != 1)
            return 0;
        const uint32_t warm = StartedViewers().front();
        if (!PumpUntil([&] { return !ViewerArguments(warm).isEmpty(); }))
            return 0;
        const QStringList arguments = ViewerArguments(warm);
        const bool forNoHost = arguments.contains(QStringLiteral("-idhost=")) && arguments.contains(QStringLiteral("-device="));
        return forNoHost ? warm : 0;
    }
    void Prepare(const QString& hostId, const QString& device) {
        Links->PrepareViewer({.hostId = hostId, .device = device, .videoQuality = VQ_Medium});
    }
};

TEST_F(WarmViewerTest, TheWarmViewerIsTakenForTheTypedHostAndItsGreetingNamesTheHostAndTheDevice) {
    const auto host = TargetHost();
    const uint32_t warm = WarmViewer();
    ASSERT_GT(warm, 1u);
    Links->KeepAViewerWarm();  // one is warm already
    Prepare(host->id(), QStringLiteral("PC"));
    // The where-is-host call tells another device: the warm viewer suits it too.
    Prepare(host->id(), QStringLiteral("IOS"));
    EXPECT_EQ(StartedViewers().size(), 1u);
    EXPECT_FALSE(Links->HasViewer(host->id()));

    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    ASSERT_TRUE(GreetedDirectlyThenForwarded(warm, sent));
    // The device as the host's own frame tells it, the last word on it.
    const QString hello = ViewerLines(warm).front();
    EXPECT_TRUE(hello.contains(QStringLiteral(R"("idhost":")") + host->id() + QStringLiteral(R"(","device":"PC")")))
        << hello.toStdString();
    EXPECT_EQ(StartedViewers().size(), 1u);
    EXPECT_TRUE(Links->HasViewer(host->id()));
}

// The first line of a host nobody prepared for (a reconnection, an invitation) takes it too.
TEST_F(WarmViewerTest, TheHostsFirstLineTakesTheWarmViewerWhenNothingWasPrepared) {
    const auto host = TargetHost();
    const uint32_t warm = WarmViewer();
    ASSERT_GT(warm, 1u);
    const QStringList sent = HostFrames(*host, OwnId);
    for (const QString& frame : sent)
        host->send(frame);
    EXPECT_TRUE(GreetedDirectlyThenForwarded(warm, sent));
    EXPECT_EQ(StartedViewers().size(), 1u);
}

// However the warm viewer failed, the host's lines reach a viewer started for the host the old way,
// and the warm one does not live on.
enum class WarmFailure { EndedBeforeThePress, EndedOncePrepared, NeverListens, StartedWithAnotherLanguage };

class WarmViewerFailureTest : public WarmViewerTest, public ::testing::WithParamInterface<WarmFailure> {
protected:
    // Until it was collected: a process on its way out may still take a connection to its pipe.
    void Kill(uint32_t warm) {
        ::kill(pid_t(warm), SIGKILL);
        ASSERT_TRUE(ProcessSpawner::instance()->waitForExit(warm, std::chrono::seconds(10)).has_value());
    }
};

TEST_P(WarmViewerFailureTest, TheHostsLinesReachAViewerStartedForTheHost) {
    const WarmFailure failure = GetParam();
    const auto host = TargetHost();
    if (failure == WarmFailure::NeverListens)
        qputenv("ZR_COMPANION_SCRIPT_DESKVIEWER", "never-listen\n");
    const uint32_t warm = WarmViewer();
    qunsetenv("ZR_COMPANION_SCRIPT_DESKVIEWER");
    ASSERT_GT(warm, 1u);
    if (failure == WarmFailure::EndedBeforeThePress)
        Kill(warm);
    if (failure == WarmFailure::StartedWithAnotherLanguage)
        GV_sCurrentLanguageName = QStringLiteral("English");
    Prepare(host->id(), QStringLiteral("PC"));
    if (failure == WarmFailure::EndedOncePrepared)
        Kill(warm);

    const QString offer = host->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    {
        RealTimeClockDriver driver(Clock);
        Relay->DoOnPeerMessage(offer);
    }
    ASSERT_EQ(StartedViewers().size(), 2u);
    const uint32_t started = StartedViewers().back();
    EXPECT_TRUE(ViewerArguments(started).contains(QStringLiteral("-idhost=") + host->id()));
    EXPECT_TRUE(GreetedDirectlyThenForwarded(started, {offer}));
    EXPECT_TRUE(Links->HasViewer(host->id()));
    EXPECT_TRUE(PumpUntil([&] { return !ProcessRuns(warm); }));
    EXPECT_TRUE(ViewerLines(warm).isEmpty());
}

std::string FailureName(const ::testing::TestParamInfo<WarmFailure>& info) {
    static const char* const kNames[] = {"EndedBeforeThePress", "EndedOncePrepared", "NeverListens",
                                         "StartedWithAnotherLanguage"};
    return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Failures, WarmViewerFailureTest,
                         ::testing::Values(WarmFailure::EndedBeforeThePress, WarmFailure::EndedOncePrepared,
                                           WarmFailure::NeverListens, WarmFailure::StartedWithAnotherLanguage),
                         FailureName);

// A typed ID the user changed, or a host that never answered: the viewer is warm again for the
// next one, not started anew; none is kept warm beside a prepared one; the links' end ends it.
TEST_F(WarmViewerTest, AWarmViewerNoLineTookIsWarmAgainAndEndsWithTheLinks) {
    const auto first = TargetHost();
    const auto second = TargetHost();
    const uint32_t warm = WarmViewer();
    ASSERT_GT(warm, 1u);
    Prepare(first->id(), QStringLiteral("PC"));
    Links->KeepAViewerWarm();
    Links->AttemptEnded(first->id());
    EXPECT_TRUE(ProcessRuns(warm));
    Links->KeepAViewerWarm();
    Prepare(second->id(), QStringLiteral("PC"));
    EXPECT_EQ(StartedViewers().size(), 1u);

    const QString offer = second->peerMessage(OwnId, QStringLiteral("offer"), kOfferPayload);
    second->send(offer);
    ASSERT_TRUE(AwaitViewerLines(warm, 2));
    EXPECT_TRUE(ViewerLines(warm).front().contains(QStringLiteral(R"("idhost":")") + second->id()));

    uint32_t next = 0;
    {
        DesktopViewerLinks others(MakeParts());
        others.KeepAViewerWarm();
        ASSERT_EQ(StartedViewers().size(), 2u);
        next = StartedViewers().back();
        EXPECT_TRUE(ProcessRuns(next));
    }
    EXPECT_TRUE(PumpUntil([&] { return !ProcessRuns(next); }));
    EXPECT_TRUE(ViewerLines(next).isEmpty());
}

TEST_F(WarmViewerTest, TypingReplacesAWarmViewerStartedWithSettingsThatChangedSince) {
    const uint32_t warm = WarmViewer();
    ASSERT_GT(warm, 1u);
    GV_sCurrentLanguageName = QStringLiteral("English");
    Links->KeepAViewerWarm();
    ASSERT_EQ(StartedViewers().size(), 2u);
    EXPECT_TRUE(PumpUntil([&] { return !ProcessRuns(warm); }));
    EXPECT_TRUE(ProcessRuns(StartedViewers().back()));
    Links->KeepAViewerWarm();
    EXPECT_EQ(StartedViewers().size(), 2u);
}

TEST_F(WarmViewerTest, NoneIsKeptWarmWhileADebuggingViewerIsNamed) {
    GV_DebugViewerPID = int32_t(::getpid());
    Links->KeepAViewerWarm();
    EXPECT_TRUE(StartedViewers().empty());
}
