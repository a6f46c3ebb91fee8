#include "transport/webrtc_client_vcl.h"

#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "transport/rtc_library_binding.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

std::string Line(const std::string& name, const std::string& args) { return name + " " + args; }
std::string H(rtc_handle handle) { return std::to_string(handle); }
// The handle a journaled call returned.
std::string ResultOf(const std::string& line) { return line.substr(line.rfind("result=") + 7); }

// A description with one video section offering VP8 (96) before VP9 (98), as the library makes it.
const std::string LibraryOffer =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 98\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:98 VP9/90000\r\n";
const QString Vp9FirstOffer = QStringLiteral(
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 98 96\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:98 VP9/90000\r\n");
// With two codecs neither of which H.264, the H.264 list puts VP9 before VP8.
const QString& H264ListOffer = Vp9FirstOffer;

using WebRtcClientTest = FakeRtcClientFixture;

TEST_F(WebRtcClientTest, ConstructionInitialisesTheLibraryAndSetsTheDefaults) {
    const Lines journal = Rtc->JournalLines();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0], "rtc_init");
    EXPECT_EQ(journal[1], "rtc_set_debug_level level=2");
    EXPECT_EQ(journal[2].rfind("rtc_create_audio_module", 0), 0u);

    TWebRtcClientVcl fresh;
    EXPECT_FALSE(fresh.Active());
    EXPECT_EQ(fresh.VideoCodec(), TVideoCodec::VP8);
    EXPECT_EQ(fresh.AudioCodec(), TAudioCodec::OPUS);
    EXPECT_TRUE(fresh.VideoCallEnabled());
    EXPECT_TRUE(fresh.AudioCallEnabled());
    EXPECT_TRUE(fresh.Vp8HardwareAcceleration());
    EXPECT_EQ(fresh.CameraId(), 0);
    EXPECT_FALSE(fresh.InStreaming());
    EXPECT_EQ(fresh.PeerConnectionConstraints(), TPeerConnectionConstraints{});
    EXPECT_EQ(fresh.VideoConstraints(), TVideoConstraints{});
    EXPECT_EQ(fresh.IceServers().Count(), 0);
}

TEST_F(WebRtcClientTest, ActivationHandsRelayServersAndOfferOptionsToTheLibrary) {
    Client->SetActive(false);
    TIceServers servers;
    servers.Add({QStringLiteral("stun:127.0.0.1:3478"), QString(), QString()});
    servers.Add({QStringLiteral("turn:127.0.0.1:3478?transport=udp"), QStringLiteral("user"), QStringLiteral("pw")});
    Client->SetIceServers(servers);
    TPeerConnectionConstraints offerOptions;
    offerOptions.ReceiveAudio = false;
    Client->SetPeerConnectionConstraints(offerOptions);
    Rtc->ClearJournal();

    Client->SetActive(true);
    const Lines factory = Rtc->Calls("rtc_create_factory");
    ASSERT_EQ(factory.size(), 1u);
    const Lines relays = Rtc->Calls("rtc_add_iceserver");
    ASSERT_EQ(relays.size(), 2u);
    EXPECT_NE(relays[0].find("url=stun:127.0.0.1:3478 user= password="), std::string::npos);
    EXPECT_NE(relays[1].find("url=turn:127.0.0.1:3478?transport=udp user=user password=pw"), std::string::npos);
    const Lines options = Rtc->Calls("rtc_add_option");
    ASSERT_EQ(options.size(), 3u);
    const std::string constraints = ResultOf(Rtc->Calls("rtc_create_constraints")[0]);
    const std::string mandatory = H(std::stoull(constraints) * 2 + 1);
    const std::string optional = H(std::stoull(constraints) * 2);
    EXPECT_EQ(options[0], "rtc_add_option options=" + mandatory + " key=OfferToReceiveAudio value=false");
    EXPECT_EQ(options[1], "rtc_add_option options=" + mandatory + " key=OfferToReceiveVideo value=true");
    EXPECT_EQ(options[2], "rtc_add_option options=" + optional + " key=DtlsSrtpKeyAgreement value=true");

    Rtc->ClearJournal();
    Client->SetActive(false);
    const Lines teardown = Rtc->JournalLines();
    ASSERT_EQ(teardown.size(), 3u);
    EXPECT_EQ(teardown[0], "rtc_destroy_constraints constraints=" + constraints);
    EXPECT_EQ(teardown[1].rfind("rtc_destroy_iceservers", 0), 0u);
    EXPECT_EQ(teardown[2].rfind("rtc_destroy_factory", 0), 0u);
    EXPECT_FALSE(Client->Active());
}

TEST_F(WebRtcClientTest, ChangingActivationClosesEveryPeerBeforeDroppingIt) {
    const auto first = AddPeer(QStringLiteral("111111111"));
    const auto second = AddPeer(QStringLiteral("222222222"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Client->FindEndPoint(), 2);

    Client->SetActive(false);
    const Lines closes = Rtc->Calls("rtc_close");
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0], Line("rtc_close", "pc=" + H(first->GetPc()) + " last=0"));
    EXPECT_EQ(closes[1], Line("rtc_close", "pc=" + H(second->GetPc()) + " last=1"));
    EXPECT_EQ(Client->CountPeer(), 0);
    EXPECT_EQ(Client->FindEndPoint(), 0);

    // Activating an active client starts over: peers closed, the old factory destroyed.
    Client->SetActive(true);
    const auto third = AddPeer(QStringLiteral("333333333"));
    Rtc->ClearJournal();
    Client->SetActive(true);
    EXPECT_EQ(Rtc->Calls("rtc_close"), Lines{Line("rtc_close", "pc=" + H(third->GetPc()) + " last=1")});
    EXPECT_EQ(Rtc->Calls("rtc_destroy_factory").size(), 1u);
    EXPECT_EQ(Rtc->Calls("rtc_create_factory").size(), 1u);
    EXPECT_TRUE(Client->Active());
}

struct UnloadRecord {
    bool Unloaded = false;
    Lines Journal;
};

void RecordUnload(void* context, const Lines& journal) {
    auto* record = static_cast<UnloadRecord*>(context);
    record->Unloaded = true;
    record->Journal = journal;
}

TEST_F(WebRtcClientTest, DestructionClosesPeersAndDestroysTheFactoryBeforeUnloading) {
    const auto peer = AddPeer(QStringLiteral("111111111"));
    const rtc_handle pc = peer->GetPc();
    UnloadRecord record;
    Rtc->UnloadHook = &RecordUnload;
    Rtc->UnloadContext = &record;
    Rtc->ClearJournal();

    Client.reset();
    Rtc = nullptr;
    ASSERT_TRUE(record.Unloaded);
    EXPECT_FALSE(RtcLibraryLoaded());
    ASSERT_EQ(record.Journal.size(), 5u);
    EXPECT_EQ(record.Journal[0], Line("rtc_close", "pc=" + H(pc) + " last=1"));
    EXPECT_EQ(record.Journal[1].rfind("rtc_destroy_constraints", 0), 0u);
    EXPECT_EQ(record.Journal[2].rfind("rtc_destroy_iceservers", 0), 0u);
    EXPECT_EQ(record.Journal[3].rfind("rtc_destroy_factory", 0), 0u);
    EXPECT_EQ(record.Journal[4].rfind("rtc_destroy_audio_module", 0), 0u);
    // The peer outlives the client; its sends now fail instead of reaching an unloaded library.
    EXPECT_FALSE(peer->SendDataToPeer(QStringLiteral("late")));
}

TEST_F(WebRtcClientTest, AFactoryTheLibraryCouldNotDestroyKeepsTheLibraryLoaded) {
    Rtc->DestroyFactoryResult = 1;
    UnloadRecord record;
    Rtc->UnloadHook = &RecordUnload;
    Rtc->UnloadContext = &record;
    Client.reset();
    EXPECT_FALSE(record.Unloaded);
    EXPECT_TRUE(RtcLibraryLoaded());
    Rtc->UnloadHook = nullptr;
    UnloadRtcLibrary();  // nothing of the fake runs on its own threads
    EXPECT_FALSE(record.Unloaded);
}

TEST_F(WebRtcClientTest, TheLastOfTwoClientsUnloadsTheLibrary) {
    auto second = std::make_unique<TWebRtcClientVcl>();
    ASSERT_TRUE(second->ReadyForConnection());
    Client.reset();
    EXPECT_TRUE(RtcLibraryLoaded());
    second.reset();
    EXPECT_FALSE(RtcLibraryLoaded());
}

TEST_F(WebRtcClientTest, FindEndPointReportsTheLimitWithTwentyPeers) {
    std::vector<std::shared_ptr<TPeer>> peers;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Client->FindEndPoint(), i);
        peers.push_back(AddPeer(QString::number(100000000 + i)));
        ASSERT_TRUE(peers.back());
        EXPECT_EQ(peers.back()->GetEndPoint(), i);
    }
    EXPECT_EQ(Client->FindEndPoint(), 20);
    EXPECT_EQ(Client->CountPeer(), 20);

    ASSERT_TRUE(Client->CloseCall(QStringLiteral("100000007"), false));
    EXPECT_EQ(Client->FindEndPoint(), 7);
    EXPECT_FALSE(Client->CloseCall(QStringLiteral("100000007"), false));
}

TEST_F(WebRtcClientTest, ARepeatedIdentifierReplacesItsCallWithoutALateEventTearingDownTheNewOne) {
    std::vector<std::pair<TWebRtcClientVcl::TPeerRef, TWebrtcState>> states;
    std::vector<TWebRtcClientVcl::TPeerRef> removed;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnStatusChanged = [&](const auto& peer, TWebrtcState state) { states.emplace_back(peer, state); };
        events.OnRemoveRemoteStream = [&](const auto& peer) { removed.push_back(peer); };
    });

    const auto old = AddPeer(QStringLiteral("123456789"));
    ASSERT_EQ(Client->FindEndPoint(), 1);
    const auto replacement = AddPeer(QStringLiteral("123456789"));
    ASSERT_TRUE(old && replacement);
    EXPECT_EQ(Rtc->Calls("rtc_close"), Lines{Line("rtc_close", "pc=" + H(old->GetPc()) + " last=0")});
    TWebRtcClientVcl::TPeerRef registered;
    ASSERT_TRUE(Client->GetPeer(QStringLiteral("123456789"), registered));
    EXPECT_EQ(registered, replacement);
    EXPECT_EQ(Client->FindEndPoint(), 0);  // the old call's slot is free again

    // Late reports of the old call (the test keeps it alive) reach no one as the new call.
    states.clear();
    Rtc->DeliverIceState(old->GetPc(), RTC_ICE_CLOSED);
    Rtc->DeliverRemoveStream(old->GetPc(), 0);
    ASSERT_TRUE(Client->GetPeer(QStringLiteral("123456789"), registered));
    EXPECT_EQ(registered, replacement);
    EXPECT_TRUE(removed.empty());
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].first, old);
    EXPECT_FALSE(Rtc->PeerConnection(replacement->GetPc()).Closed);

    // The new call's own removal does tear it down.
    Rtc->DeliverRemoveStream(replacement->GetPc(), 0);
    EXPECT_FALSE(Client->ContainPeer(QStringLiteral("123456789")));
    EXPECT_EQ(removed, std::vector<TWebRtcClientVcl::TPeerRef>{replacement});
    EXPECT_TRUE(Rtc->PeerConnection(replacement->GetPc()).Closed);
}

TEST_F(WebRtcClientTest, CompletedIceAppliesTheBitRatesOnlyWithOnePeer) {
    TVideoConstraints limits;
    limits.StartBitRate = 500000;
    limits.MinBitRate = 100000;
    limits.MaxBitRate = 2000000;
    limits.MaxFramerate = 25;
    Client->SetVideoConstraints(limits);
    Client->SetCameraId(999);
    Client->StartStreaming();
    std::vector<TWebrtcState> states;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnStatusChanged = [&](const auto&, TWebrtcState state) { states.push_back(state); };
    });

    const auto controller = AddPeer(QStringLiteral("111111111"), true);
    ASSERT_NE(controller->GetSenderInterface(), 0u);
    Rtc->ClearJournal();
    Rtc->DeliverIceState(controller->GetPc(), RTC_ICE_COMPLETED);
    EXPECT_EQ(Rtc->Calls("rtc_set_video_bitrate"),
              Lines{Line("rtc_set_video_bitrate",
                         "sender=" + H(controller->GetSenderInterface()) + " min=100000 max=2000000 fps=25")});
    EXPECT_EQ(Rtc->Calls("rtc_setBitrate"),
              Lines{Line("rtc_setBitrate", "pc=" + H(controller->GetPc()) + " start=500000 min=100000 max=2000000")});

    AddPeer(QStringLiteral("222222222"), true);
    Rtc->ClearJournal();
    Rtc->DeliverIceState(controller->GetPc(), RTC_ICE_COMPLETED);
    EXPECT_TRUE(Rtc->Calls("rtc_set_video_bitrate").empty());
    EXPECT_TRUE(Rtc->Calls("rtc_setBitrate").empty());
    EXPECT_EQ(states.back(), TWebrtcState::COMPLETED);
    EXPECT_EQ(std::count(states.begin(), states.end(), TWebrtcState::COMPLETED), 2);
}

TEST_F(WebRtcClientTest, TheOfferSentIsReorderedWhileTheLocalDescriptionKeepsTheLibrarysOrder) {
    const struct {
        TVideoCodec codec;
        bool videoCall;
        QString sent;
    } cases[] = {
        {TVideoCodec::VP9, true, Vp9FirstOffer},
        {TVideoCodec::VP8, true, H264ListOffer},
        {TVideoCodec::H265, true, H264ListOffer},
        {TVideoCodec::VP9, false, QString::fromStdString(LibraryOffer)},
    };
    TVideoConstraints limits;
    limits.StartBitRate = 300;
    limits.MinBitRate = 200;
    limits.MaxBitRate = 900;
    Client->SetVideoConstraints(limits);
    for (const auto& c : cases) {
        Client->SetVideoCodec(c.codec);
        Client->SetVideoCallEnabled(c.videoCall);
        const auto peer = AddPeer(QStringLiteral("555555555"));
        std::vector<QStringList> sent;
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnSdpCreateSuccess = [&](const auto& sender, const QString& type, const QString& text) {
                EXPECT_EQ(sender, peer);
                sent.push_back({type, text});
            };
        });
        Rtc->ClearJournal();
        Client->CreateOffer(QStringLiteral("555555555"));
        EXPECT_EQ(Rtc->Calls("rtc_create_offer"),
                  Lines{Line("rtc_create_offer", "pc=" + H(peer->GetPc()) + " start=300 min=200 max=900")});
        Rtc->DeliverCreatedDescription(peer->GetPc(), "offer", LibraryOffer);
        EXPECT_EQ(Rtc->PeerConnection(peer->GetPc()).LocalSdp, LibraryOffer);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (QStringList{QStringLiteral("offer"), c.sent}));

        // A failed creation sets nothing and sends nothing.
        Rtc->DeliverCreatedDescription(peer->GetPc(), "offer", "", true);
        EXPECT_EQ(sent.size(), 1u);
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnSdpCreateSuccess = nullptr;
        });
    }
    Rtc->ClearJournal();
    Client->CreateOffer(QStringLiteral("unknown"));
    EXPECT_TRUE(Rtc->JournalLines().empty());
}

TEST_F(WebRtcClientTest, RemoteDescriptionsAreReorderedBeforeTheyAreSet) {
    Client->SetVideoCodec(TVideoCodec::VP9);
    const auto peer = AddPeer(QStringLiteral("555555555"));
    const QString offer = QString::fromStdString(LibraryOffer);

    EXPECT_EQ(Client->SetAndReorderRemoteSDP(QStringLiteral("unknown"), QStringLiteral("offer"), offer), offer);
    EXPECT_TRUE(Rtc->Calls("rtc_create_sdp").empty());

    Rtc->ClearJournal();
    Client->CreateAnswer(QStringLiteral("555555555"), QStringLiteral("offer"), offer);
    const FakeRtcPeerConnection pc = Rtc->PeerConnection(peer->GetPc());
    EXPECT_EQ(pc.RemoteType, "offer");
    EXPECT_EQ(QString::fromStdString(pc.RemoteSdp), Vp9FirstOffer);
    const Lines journal = Rtc->JournalLines();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].rfind("rtc_create_sdp type=offer", 0), 0u);
    EXPECT_EQ(journal[1].rfind("rtc_set_sdp pc=" + H(peer->GetPc()), 0), 0u);
    EXPECT_NE(journal[1].find("local=0"), std::string::npos);
    EXPECT_EQ(journal[2].rfind("rtc_create_answer pc=" + H(peer->GetPc()), 0), 0u);

    EXPECT_EQ(Client->SetAndReorderRemoteSDP(QStringLiteral("555555555"), QStringLiteral("answer"), offer),
              Vp9FirstOffer);
}

TEST_F(WebRtcClientTest, CandidatesTravelBothWays) {
    const auto peer = AddPeer(QStringLiteral("555555555"));
    std::vector<std::tuple<TWebRtcClientVcl::TPeerRef, int, QString, QString>> reported;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnIceCandidate = [&](const auto& sender, int label, const QString& mid, const QString& text) {
            reported.emplace_back(sender, label, mid, text);
        };
    });
    Rtc->DeliverCandidate(peer->GetPc(), "0", 1, "candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], std::make_tuple(TWebRtcClientVcl::TPeerRef(peer), 1, QStringLiteral("0"),
                                           QStringLiteral("candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host")));

    Client->AddIceCandidate(QStringLiteral("555555555"), QStringLiteral("0"), QStringLiteral("1"),
                            QStringLiteral("candidate:2 1 udp 1 127.0.0.1 50001 typ host"));
    Client->AddIceCandidate(QStringLiteral("555555555"), QStringLiteral("0"), QStringLiteral("one"),
                            QStringLiteral("candidate:3"));
    Client->AddIceCandidate(QStringLiteral("unknown"), QStringLiteral("0"), QStringLiteral("0"),
                            QStringLiteral("candidate:4"));
    EXPECT_EQ(Rtc->PeerConnection(peer->GetPc()).RemoteCandidates,
              Lines{"0|1|candidate:2 1 udp 1 127.0.0.1 50001 typ host"});
    EXPECT_EQ(Rtc->Calls("rtc_create_candidate").size(), 1u);
}

TEST_F(WebRtcClientTest, StreamingPicksItsSourceFromCameraAndLimits) {
    const struct {
        int32_t camera;
        int32_t capturers;
        TVideoConstraints limits;
        uint64_t window;
        std::string expectedSource;  // the source call, "" when video goes off
    } cases[] = {
        {0, 1, {}, 0, "rtc_create_source width=640 height=480 fps=30 camera=0 reserved=0 gdi=0"},
        {999, 0, {}, 0, "rtc_create_source width=640 height=480 fps=30 camera=999 reserved=0 gdi=0"},
        {999, 1, {1920, 15, 0, 1080}, 0, "rtc_create_source width=1920 height=1080 fps=15 camera=999 reserved=0 gdi=0"},
        {1000, 0, {}, 0, "rtc_create_virtual_source width=640 height=480 fps=30 callback=1"},
        {999, 1, {}, 77, "rtc_create_source_exclude_form width=640 height=480 fps=30 camera=999 reserved=0 window=77 gdi=0"},
        {0, 0, {}, 0, ""},
    };
    for (const auto& c : cases) {
        Client->SetActive(true);
        Client->SetVideoCallEnabled(true);
        Client->SetCameraId(c.camera);
        Client->SetVideoConstraints(c.limits);
        Client->SetWindowToExclude(c.window);
        Rtc->CapturerCount = c.capturers;
        int localStreams = 0;
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnAddLocalStream = [&](TWebRtcClientVcl* sender) {
                EXPECT_EQ(sender, Client.get());
                ++localStreams;
            };
        });
        Rtc->ClearJournal();
        Client->StartStreaming();
        EXPECT_TRUE(Client->InStreaming());
        Lines sources = Rtc->Calls("rtc_create_source");
        for (const char* name : {"rtc_create_source_exclude_form", "rtc_create_virtual_source"})
            for (const std::string& line : Rtc->Calls(name))
                sources.push_back(line);
        if (c.expectedSource.empty()) {
            EXPECT_TRUE(sources.empty());
            EXPECT_FALSE(Client->VideoCallEnabled());
            EXPECT_EQ(localStreams, 0);
        } else {
            ASSERT_EQ(sources.size(), 1u) << c.expectedSource;
            EXPECT_EQ(sources[0].rfind(c.expectedSource, 0), 0u) << sources[0];
            EXPECT_TRUE(Client->VideoCallEnabled());
            EXPECT_EQ(localStreams, 1);
            EXPECT_EQ(Rtc->Calls("rtc_add_renderer").size(), 1u);
        }
        EXPECT_EQ(Rtc->Calls("rtc_create_audiotrack").size(), 1u);  // audio calls are on by default
        EXPECT_EQ(Client->StopStreaming(), 0);
        EXPECT_FALSE(Client->InStreaming());
        EXPECT_FALSE(Client->ChangeMonitor(1));
        Client->EditEvents([&](TWebRtcClientEvents& events) {
            events.OnAddLocalStream = nullptr;
        });
    }
    // Off for good: a capture device appearing later does not bring video back.
    Rtc->CapturerCount = 1;
    Client->StartStreaming();
    EXPECT_FALSE(Client->VideoCallEnabled());
}

TEST_F(WebRtcClientTest, AControllingPeerGetsTheLocalTracksOnlyWhileStreaming) {
    Client->SetAudioCallEnabled(false);
    const auto early = AddPeer(QStringLiteral("111111111"), true);
    EXPECT_EQ(early->GetLocalVideoTrack(), 0u);
    EXPECT_EQ(early->GetSenderInterface(), 0u);

    Client->SetCameraId(999);
    Client->StartStreaming();
    ASSERT_NE(Client->LocalVideoTrack(), 0u);
    EXPECT_EQ(Client->LocalAudioTrack(), 0u);
    const auto controller = AddPeer(QStringLiteral("222222222"), true);
    const auto controlled = AddPeer(QStringLiteral("333333333"), false);
    EXPECT_EQ(controller->GetLocalVideoTrack(), Client->LocalVideoTrack());
    EXPECT_NE(controller->GetSenderInterface(), 0u);
    EXPECT_EQ(controller->GetPeerType(), TPType_Control);
    EXPECT_EQ(controlled->GetLocalVideoTrack(), 0u);
    EXPECT_EQ(controlled->GetPeerType(), TPType_Host);
    // A peer made while streaming sends the local stream.
    EXPECT_EQ(Rtc->Calls("rtc_add_stream").back(),
              Line("rtc_add_stream", "pc=" + H(controlled->GetPc()) + " stream=" + ResultOf(Rtc->Calls("rtc_create_stream").back())));

    EXPECT_TRUE(Client->ChangeMonitor(1));
    EXPECT_TRUE(Client->ChangeFPS(10));
    TVideoConstraints quality;
    quality.MaxFramerate = 12;
    quality.MinBitRate = 1;
    quality.MaxBitRate = 2;
    Rtc->ClearJournal();
    EXPECT_TRUE(Client->ChangeVideoQuality(controller, quality));
    EXPECT_EQ(Rtc->Calls("rtc_set_fps").size(), 1u);
    EXPECT_NE(Rtc->Calls("rtc_set_fps")[0].find("fps=12"), std::string::npos);
    EXPECT_EQ(Rtc->Calls("rtc_set_video_bitrate").size(), 1u);
    EXPECT_FALSE(Client->ChangeVideoQuality(nullptr, quality));
    EXPECT_TRUE(Client->ActivateBlackScreen(QStringLiteral("Please wait"), QStringLiteral("Zandrex")));
    EXPECT_TRUE(Client->DeActivateBlackScreen());
    EXPECT_FALSE(Client->GetBlackScreenStatus());
}

TEST_F(WebRtcClientTest, StatisticsQueuesAndSettingsReachTheLibrary) {
    const auto peer = AddPeer(QStringLiteral("555555555"));
    std::vector<QStringList> items;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnGetStats = [&](const auto& sender, const QString& id, int64_t ts, const QString& type, const QString& key,
                                 const QString& value) {
            EXPECT_EQ(sender, peer);
            items.push_back({id, QString::number(ts), type, key, value});
        };
    });
    Client->GetStats(QStringLiteral("555555555"));
    Rtc->DeliverStatsItem(peer->GetPc(), "RTCTransport_0", 1700000000000000, "transport", "bytesSent", "42");
    EXPECT_EQ(items, (std::vector<QStringList>{{"RTCTransport_0", "1700000000000000", "transport", "bytesSent", "42"}}));

    Rtc->BufferedAmount = 12345;
    EXPECT_EQ(Client->GetDCBufferedAmount(peer->DataChannel()), 12345);
    ASSERT_TRUE(peer->SendDataToPeer(QStringLiteral("abc")));
    int64_t maxQueue = 0, bytesSent = 0, bytesReceived = -1;
    int32_t sent = 0, received = -1;
    ASSERT_TRUE(Client->GetDcStatistics(peer->DataChannel(), maxQueue, sent, received, bytesSent, bytesReceived));
    EXPECT_EQ(maxQueue, 16 << 20);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(bytesSent, 4);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(Client->GetDcStatistics(0, maxQueue, sent, received, bytesSent, bytesReceived));

    Client->SessionNumber(3);
    Client->SetAudioSource(-1);
    EXPECT_EQ(Rtc->Calls("SetSessionNumber"), Lines{"SetSessionNumber session=3"});
    EXPECT_NE(Rtc->Calls("rtc_set_audio_source")[0].find("index=-1"), std::string::npos);
}

TEST(WebRtcClientWithoutLibraryTest, AFailedLoadIsLoggedOnceALogFileNameIsSet) {
    ManualClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 8, 7, 6)));
    QTemporaryDir empty;
    RtcLibraryFolder = empty.path();
    TWebRtcClientVcl client;
    RtcLibraryFolder = QString();
    EXPECT_FALSE(client.ReadyForConnection());

    // Nothing works, nothing breaks.
    client.SetActive(true);
    EXPECT_FALSE(client.Active());
    EXPECT_EQ(client.AddPeer(QStringLiteral("1"), 0, false, {}), nullptr);
    EXPECT_EQ(client.GetDCBufferedAmount(1), -2);
    client.StartStreaming();
    client.CreateOffer(QStringLiteral("1"));

    const QString logs = empty.path() + QStringLiteral("/logs/");
    client.SetLogFileName(logs + QStringLiteral("QUOL_Client"));
    const QByteArray text = ReadWholeFile(logs + QStringLiteral("QUOL_Client20260315.log"));
    const QByteArray expected = "\xEF\xBB\xBF[01] 09:08:07.006 [Errors] : Can not find dll in " +
                                QFile::encodeName(empty.path()) + "/libZandrexQUOL.so\r\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
