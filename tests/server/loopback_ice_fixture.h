#pragma once
// A host whose real-time client runs on the real library, behind a hub logged in to the local
// service; the controller's real-time client is the helper program ZR_CLIENT_PEER_HELPER, which
// lives beside that library (controller_rtc_helper.h), and a scripted controller carries the
// signalling between them through the service. ICE only on 127.0.0.1.

#include "tests/server/controller_rtc_helper.h"
#include "server/rest_functions.h"
#include "tests/server/relay_hub_fixture.h"
#include "tests/support/sanitizer_slowdown.h"

#include <QFileInfo>
#include <atomic>
#include <optional>

class LoopbackIceTest : public RelayHubTest {
protected:
    void SetUp() override {
        RelayHubTest::SetUp();
        // The fake library's client and component go before the real library is loaded.
        Control.reset();
        Rtc.reset();
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        // Stretched in the sanitizer builds: a peer that is merely slow there must not look vanished.
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        RtcLibraryFolder = QFileInfo(QStringLiteral(ZR_CLIENT_PEER_HELPER)).absolutePath();
        Rtc = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Rtc->ReadyForConnection());
    }
    void TearDown() override {
        if (Rtc)
            Rtc->SetEvents({});
        EXPECT_EQ(ControllerClient.quit(), 0) << "the controller's helper failed as it left";
        RelayHubTest::TearDown();
        qunsetenv("ZRQUOL_ICE_ADDRESS");
        qunsetenv("ZRQUOL_KEEPALIVE_MS");
    }

    // HostConnected follows the host's ICE state from now on, beside whatever handled it so far
    // (the session component logs it).
    void WatchHostState() {
        Rtc->EditEvents([this](TWebRtcClientEvents& events) {
            events.OnStatusChanged = [this, earlier = events.OnStatusChanged](const auto& peer, TWebrtcState state) {
                if (earlier)
                    earlier(peer, state);
                if (state == TWebrtcState::CONNECTED || state == TWebrtcState::COMPLETED)
                    HostConnected = true;
            };
        });
    }

    // The controller's where-is-host over the web API with this host's password, as its program
    // asks before its "init": the service grants the controller this host.
    bool GrantByWhereIsHost(const ScriptedSignallingClient& controller) {
        const std::optional<ServiceComputer> computer = Service.computer(controller.id());
        if (!computer)
            return false;
        TRestFunctions2_0 rest;
        rest.SetHostURL(QStringLiteral("https://127.0.0.1:%1").arg(Service.port()));
        return rest.WhereIsHost(OwnId, InstallationIdentity{}.password, computer->guid, QStringLiteral("0"), QString());
    }

    // The controller's real-time client started, its peer the host.
    void StartControllerClient() { ASSERT_TRUE(ControllerClient.start(ZR_CLIENT_PEER_HELPER, OwnId)); }

    // Carries the signalling between `controller` and its helper until ICE connected on both
    // sides (the main thread's work runs meanwhile).
    bool ConnectThroughService(ScriptedSignallingClient& controller) {
        return CarryUntil(
            controller, [&] { return HostConnected.load() && ControllerClient.connected(); }, std::chrono::milliseconds(60000));
    }
    // Keeps carrying until `done` holds, at most `timeout` (stretched in the sanitizer builds).
    bool CarryUntil(ScriptedSignallingClient& controller, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        return PumpUntil(
            [&] {
                ControllerClient.carry(controller);
                return done();
            },
            SanitizerScaled(timeout));
    }

    ControllerRtcHelper ControllerClient;
    std::atomic<bool> HostConnected{false};
};
