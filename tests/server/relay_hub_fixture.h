#pragma once
// A server hub logged in to the local service whose frames go through the dispatcher to the
// relay of peer messages, as the main window wires them; the relay's ports record. Scripted
// installations play the other side.

#include "server/peer_message_relay.h"
#include "server/server_messages.h"
#include "tests/server/recording_peer_relay_window.h"
#include "tests/server/recording_server_messages_window.h"
#include "tests/server/recording_viewer_links.h"
#include "tests/server/signalling_hub_fixture.h"

class RelayHubTest : public SignallingHubTest {
protected:
    void SetUp() override {
        SignallingHubTest::SetUp();
        ASSERT_TRUE(DataFolder.isValid());
        GV_ConsoleIniPath = DataFolder.filePath(QStringLiteral("zrch.ini"));
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_LastPeer = QString();
    }
    void TearDown() override {
        Hub.reset();
        Relay.reset();
        Messages.reset();
        GV_IDRemote = QString();
        GV_GuidRemote = QString();
        GV_LastPeer = QString();
        GV_NewConnectionParam = TNewConnectionParam{};
        SignallingHubTest::TearDown();
    }

    // The dispatcher, the hub and the relay; the hub logs in and the service's answer sets the
    // own identifier. `control`: the session component the dispatcher prepares, if any;
    // `initializeClientRtc`: what prepares the real-time client at login, if anything.
    void LogInThroughTheRelay(std::shared_ptr<TZRTCDesktopControl> control,
                              std::function<void(bool activation, bool defaultServers)> initializeClientRtc = {}) {
        Messages = std::make_unique<ServerMessages>(ServerMessagesParts{
            .window = &MessagesWindow,
            .resetWatchdog = [] {},
            .stores = &Stores,
            .rtcClient = Rtc,
            .desktopControl = std::move(control),
            .initializeClientRtc = std::move(initializeClientRtc),
            .peerMessage = [this](const QString& text) { Relay->DoOnPeerMessage(text); },
        });
        Hub = std::make_unique<ServerHub>(ServerHubParts{
            .window = &Window,
            .viewerLinks = ViewerPort,
            .rtcClient = Rtc,
            .loginFrame = [this](const QString&) { return LoginFrameText; },
            .clientMessage = [this](const QString& text) { Messages->ClientMessage(text); },
        });
        Relay = std::make_unique<PeerMessageRelay>(PeerMessageRelayParts{
            .window = &RelayWindow, .viewerLinks = ViewerPort, .hub = Hub.get(), .rtcClient = Rtc});
        Hub->StartSocketConnection();
        ASSERT_TRUE(PumpUntil([] { return !GV_IDRemote.get().isEmpty(); })) << "no login answer";
        OwnId = GV_IDRemote;
    }

    // Another installation, logged in with an identity of its own.
    std::unique_ptr<ScriptedSignallingClient> Installation() {
        auto client = std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        EXPECT_EQ(client->login({}).result, QStringLiteral("authorized"));
        return client;
    }

    QTemporaryDir DataFolder;
    IdentityStores Stores{nullptr, nullptr, {}, QString()};
    RecordingServerMessagesWindow MessagesWindow;
    RecordingPeerRelayWindow RelayWindow;
    RecordingViewerLinks Viewers;
    // The port the hub and the relay are given; a fixture with real links points it at them.
    IViewerLinks* ViewerPort = &Viewers;
    std::unique_ptr<ServerMessages> Messages;
    std::unique_ptr<PeerMessageRelay> Relay;
    QString OwnId;
};
