// Binding the real-time client: every received kind and the frame and status events reach the
// component, a rebinding or a destruction on either side leaves nothing reachable, and the client's
// other handlers stay.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "tests/support/desktop_control_fixture.h"

#include <atomic>
#include <thread>

namespace {

using ClientBinding = DesktopControlFixture;

// The hooked events (every received kind through one router), each with whether it is set in a
// table.
std::vector<std::pair<const char*, bool>> HookedEvents(const TWebRtcClientEvents& e) {
    return {{"Received", bool(e.Received)}, {"OnRenderFrame", bool(e.OnRenderFrame)},
            {"OnStatusChanged", bool(e.OnStatusChanged)}};
}

void ExpectAllHooked(const TWebRtcClientEvents& events, bool hooked) {
    for (const auto& [name, set] : HookedEvents(events))
        EXPECT_EQ(set, hooked) << name;
}

TEST_F(ClientBinding, HooksEveryReceivedKindAndLeavesTheOthers) {
    LogEverything();
    const auto client = MakeClient();
    bool candidateHandlerRan = false;
    client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnIceCandidate = [&](const auto&, int32_t, const QString&, const QString&) { candidateHandlerRan = true; };
    });
    Control->SetClientWebRTC(client);
    EXPECT_EQ(Control->ClientWebRTC(), client);
    const TWebRtcClientEventsPtr events = client->Events();
    ExpectAllHooked(*events, true);
    ASSERT_TRUE(events->OnIceCandidate);
    events->OnIceCandidate(nullptr, 0, QString(), QString());
    EXPECT_TRUE(candidateHandlerRan);

    // A real message through the library reaches the handler of its tag.
    const auto peer = AddPeer(*client, QStringLiteral("444555666"));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(Control->GetCountPeers(), 1);
    EXPECT_EQ(Control->GetPeer(QStringLiteral("444555666")), peer);
    Rtc()->DeliverMessage(Rtc()->ChannelByLabel("DataChannel_444555666"), "5hello");
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveChatMessage] 444555666 5 bytes")));
}

TEST_F(ClientBinding, RebindingDetachesThePreviousClient) {
    LogEverything();
    const auto first = MakeClient();
    const auto second = MakeClient();
    Control->SetClientWebRTC(first);
    const auto peer = AddPeer(*first, QStringLiteral("444555666"));
    const TWebRtcClientEventsPtr taken = first->Events();  // as an event already under way took it

    Control->SetClientWebRTC(second);
    EXPECT_EQ(Control->ClientWebRTC(), second);
    ExpectAllHooked(*first->Events(), false);
    ExpectAllHooked(*second->Events(), true);

    taken->Received->Route(peer, received::Chat{QByteArray("late")});
    Control->WriteLog(QStringLiteral("[Test] marker"), true, false);
    const QString text = LogText();
    EXPECT_TRUE(text.contains(QStringLiteral("[Test] marker")));
    EXPECT_FALSE(text.contains(QStringLiteral("ReceiveChatMessage")));

    Control->SetClientWebRTC(nullptr);
    ExpectAllHooked(*second->Events(), false);
    EXPECT_EQ(Control->ClientWebRTC(), nullptr);
}

TEST_F(ClientBinding, AClientDestroyedFirstReadsAsNone) {
    auto client = MakeClient();
    Control->SetClientWebRTC(client);
    ASSERT_NE(AddPeer(*client, QStringLiteral("444555666")), nullptr);
    client->StartStreaming();
    EXPECT_TRUE(Control->InStreaming());
    EXPECT_EQ(Control->GetCountPeers(), 1);

    Clients.clear();
    client.reset();
    EXPECT_EQ(Control->ClientWebRTC(), nullptr);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_EQ(Control->GetCountPeers(), 0);
    EXPECT_EQ(Control->GetPeer(QStringLiteral("444555666")), nullptr);
}

TEST_F(ClientBinding, AComponentDestroyedFirstIsUnhooked) {
    const auto client = MakeClient();
    Control->SetClientWebRTC(client);
    const auto peer = AddPeer(*client, QStringLiteral("444555666"));
    const TWebRtcClientEventsPtr taken = client->Events();

    Control.reset();
    ExpectAllHooked(*client->Events(), false);
    // An event that took the table before the destruction reaches nothing.
    taken->Received->Route(peer, received::Chat{QByteArray("late")});
    taken->OnStatusChanged(peer, TWebrtcState::CONNECTED);
    Rtc()->DeliverMessage(Rtc()->ChannelByLabel("DataChannel_444555666"), "5late");
}

// Library threads deliver messages while the main thread rebinds between two clients and at last
// destroys the component: each event finds a bound component or nothing (see the sanitizer runs).
TEST_F(ClientBinding, EventsDuringRebindingAndDestruction) {
    LogEverything();
    Control->SetDebugOn(false);  // the flood below is not logged: the log would never catch up
    const auto first = MakeClient();
    const auto second = MakeClient();
    ASSERT_NE(AddPeer(*first, QStringLiteral("444555666")), nullptr);
    ASSERT_NE(AddPeer(*second, QStringLiteral("777888999")), nullptr);
    const rtc_handle channels[] = {Rtc()->ChannelByLabel("DataChannel_444555666"),
                                   Rtc()->ChannelByLabel("DataChannel_777888999")};
    std::atomic<bool> stop{false};
    std::atomic<bool> slow{false};
    std::vector<std::thread> library;
    for (const rtc_handle channel : channels)
        library.emplace_back([&, channel] {
            while (!stop.load()) {
                Rtc()->DeliverMessage(channel, "5x");
                if (slow.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    for (int i = 0; i < 200; ++i) {
        Control->SetClientWebRTC(i % 2 == 0 ? first : second);
        EXPECT_EQ(Control->GetCountPeers(), 1);
        EXPECT_FALSE(Control->InStreaming());
    }
    // The last binding is the one the messages reach.
    slow.store(true);
    Control->SetDebugOn(true);
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveChatMessage] 777888999 1 bytes")));
    // A handler of the old binding already under way when it ended may still finish; nothing
    // raised after it reaches the component.
    EXPECT_LE(LogText().count(QStringLiteral("[ClientWebRTCReceiveChatMessage] 444555666")), 1);
    slow.store(false);
    Control.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
    for (std::thread& thread : library)
        thread.join();
    ExpectAllHooked(*first->Events(), false);
    ExpectAllHooked(*second->Events(), false);
}

}  // namespace
