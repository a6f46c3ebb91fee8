// The screen service on its own, over a real client on the fake library and monitors the test
// sets: a controller's choice of monitor moving the stream and where that controller's pointer
// lands, a quality choice reaching the sender's stream, and the privacy screen going on and off
// with the local input lock and what every controller hears of it.
#include "desktopcontrol/screen/screen_service.h"

#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "foundation/global_vars.h"
#include "foundation/video_quality.h"
#include "platform/desktop_attachment.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/recording_local_input_lock.h"
#include "tests/support/scoped_environment.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Fake = FakeDisplayConfiguration;
using namespace peer_message;

const QString C1 = QStringLiteral("c1");
const QString C2 = QStringLiteral("c2");

class ScreenServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoXServers.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        LocalInputBlocker::SetPlatform(&InputLock);
        Client = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Client->ReadyForConnection());
        Client->SetActive(true);
        Binding.BindClient(Client, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
        Displays->SetMonitors({Fake::Monitor(0, 0, 1920, 1080, {{{1920, 1080}, 60}}),
                               Fake::Monitor(1920, 0, 1280, 1024, {{{1280, 1024}, 75}, {{1024, 768}, 60}})});
        Events.Edit([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnActiveMonitorChange>([this](const control_event::OnActiveMonitorChange& E) {
                std::lock_guard lock(Lock);
                MonitorEvents.push_back(E.ActiveMonitor);
            });
        });
    }
    void TearDown() override {
        // The service's end waits for its feed.
        if (const TCursorFeedPtr feed = Service->CursorFeed()) {
            Service->Close();
            EXPECT_TRUE(feed->IsTerminated()) << "the cursor feed outlived the service's end";
        }
        Service.reset();
        Binding.Release();
        Client.reset();
        LocalInputBlocker::SetPlatform(nullptr);
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
    }

    // A controller the client holds, connected, with the privacy right as given; registered.
    std::shared_ptr<IPeer> Admit(const QString& id, bool privacyRight = true) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.FullRemoteVersion = 40800001;
        const std::shared_ptr<IPeer> peer = Client->AddPeer(id, Client->FindEndPoint(), true, values);
        EXPECT_NE(peer, nullptr);
        if (!peer)
            return peer;
        peer->UpdateInfo([&](TPeerInfo& info) {
            info.ConnectionStatus = pcCONNECTED;
            info.PrivateMode = privacyRight;
        });
        TControlPCDescription description;
        description.id = id;
        description.Device = QStringLiteral("PC");
        std::lock_guard lock(Lock);
        Registered.push_back(TControlPC::Create(description));
        return peer;
    }
    static FakeRtcState* Rtc() { return AttachFakeRtcLibrary(); }
    // The text commands sent to one controller since the journal was last cleared.
    static QStringList SentTo(const QString& id) {
        QStringList texts;
        for (const FakeRtcSent& message : Rtc()->SentMessages()) {
            const QString text = QString::fromStdString(message.Data);
            if (QString::fromStdString(Rtc()->Channel(message.Channel).Label).endsWith(id) && text.startsWith('0'))
                texts.append(text.mid(1));
        }
        return texts;
    }
    std::vector<int32_t> Raised() {
        std::lock_guard lock(Lock);
        return MonitorEvents;
    }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    QTemporaryDir NoXServers;
    RecordingLocalInputLock InputLock;
    std::shared_ptr<Fake> Displays = std::make_shared<Fake>();
    std::shared_ptr<TWebRtcClientVcl> Client;
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::mutex Lock;  // guards the two below
    std::vector<IControlPCPtr> Registered;
    std::vector<int32_t> MonitorEvents;
    // The feed gets no session: it finds none and ends at once.
    std::unique_ptr<ScreenService> Service = std::make_unique<ScreenService>(
        SessionParts{Log, Events, Binding}, Displays,
        ScreenService::TWiring{.Controllers =
                                   [this] {
                                       std::lock_guard lock(Lock);
                                       return Registered;
                                   },
                               .StartCursorFeed =
                                   [](TaskGroup& Owner) { return TTHSendMouseCursorInfo::Create({}, Owner); }});
};

// The stream, the controllers and the input agree on the streamed monitor: a choice the client
// takes moves all three; one it cannot take, or that changes nothing, moves none.
TEST_F(ScreenServiceTest, AMonitorChoiceMovesTheStreamTheControllersAndWhereInputLands) {
    Admit(C1);
    Admit(C2);
    Service->StartStreaming(0);
    Service->LoadMonitors();
    EXPECT_EQ(Service->ToDesktop(10, 20), QPoint(10, 20));
    Rtc()->ClearJournal();

    Service->MonitorChosen(ActiveMonitorChoice{1});
    EXPECT_EQ(Rtc()->Calls("rtc_set_monitor").size(), 1u);
    EXPECT_EQ(Service->StreamedMonitor(), 1);
    EXPECT_EQ(Service->ToDesktop(10, 20), QPoint(1930, 20));
    const QStringList told{QStringLiteral("|CHMon|"), QStringLiteral("|MonRes|0:1280x1024<1:1024x768<|")};
    EXPECT_EQ(SentTo(C1), told);
    EXPECT_EQ(SentTo(C2), told);
    EXPECT_EQ(Raised(), std::vector<int32_t>{1});

    Rtc()->ClearJournal();
    for (const int32_t monitor : {1, -1})
        Service->MonitorChosen(ActiveMonitorChoice{monitor});
    Binding.BindClient(nullptr, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
    Service->MonitorChosen(ActiveMonitorChoice{0});
    EXPECT_TRUE(Rtc()->Calls("rtc_set_monitor").empty());
    EXPECT_TRUE(Rtc()->SentMessages().empty());
    EXPECT_EQ(Service->ToDesktop(10, 20), QPoint(1930, 20));
    EXPECT_EQ(Raised(), std::vector<int32_t>{1});
}

// The preset of the chosen level reaches the library for the chooser's stream; the other
// controllers hear of the level, the chooser does not.
TEST_F(ScreenServiceTest, AQualityChoiceReachesTheSendersStreamAndTheOtherControllers) {
    const auto c1 = Admit(C1);
    Admit(C2);
    Service->StartStreaming(0);
    Rtc()->ClearJournal();

    Service->QualityChosen(C1, VideoQualityChoice{QStringLiteral("VQ_Poor")});
    const TZRTCVideoQualityParameter poor = VideoQualitySettings.getVideoParameters(VQ_Poor);
    const std::vector<std::string> fps = Rtc()->Calls("rtc_set_fps");
    ASSERT_FALSE(fps.empty());
    EXPECT_NE(fps.back().find("fps=" + std::to_string(poor.MaxFramerate)), std::string::npos) << fps.back();
    const std::vector<std::string> bitrates = Rtc()->Calls("rtc_setBitrate");
    ASSERT_EQ(bitrates.size(), 1u);
    EXPECT_EQ(bitrates.front(), "rtc_setBitrate pc=" + std::to_string(c1->GetPc()) + " start=" +
                                    std::to_string(poor.StartBitRate) + " min=" + std::to_string(poor.MinBitRate) +
                                    " max=" + std::to_string(poor.MaxBitRate));
    EXPECT_TRUE(SentTo(C1).isEmpty());
    EXPECT_EQ(SentTo(C2), QStringList{QStringLiteral("|CHQUALITY|VQ_Poor|")});

    Rtc()->ClearJournal();
    Service->QualityChosen(C1, VideoQualityChoice{QStringLiteral("VQ_Louder")});
    Service->QualityChosen(QStringLiteral("gone"), VideoQualityChoice{QStringLiteral("VQ_Poor")});
    EXPECT_TRUE(Rtc()->Calls("rtc_set_fps").empty());
    EXPECT_TRUE(Rtc()->SentMessages().empty());
}

// On only with the right, off without one; the controllers hear the state once a local frame
// shows it, and the local input is locked only while privacy is on and the screen streams.
TEST_F(ScreenServiceTest, PrivacyGoesOnAndOffAndEveryControllerHearsItOnceAFrameShowsIt) {
    const auto c1 = Admit(C1);
    const auto c2 = Admit(C2, false);
    Service->StartStreaming(0);
    Rtc()->ClearJournal();
    const PrivacyScreenRequest on{.Choice = QStringLiteral("1"), .Message = QStringLiteral("Wait"), .Title = {}};
    const PrivacyScreenRequest off{.Choice = QStringLiteral("0"), .Message = {}, .Title = {}};

    Service->PrivacyRequested(c2, C2, on);
    EXPECT_TRUE(Rtc()->Calls("rtc_set_activate_BlackScreen").empty());
    EXPECT_EQ(SentTo(C2), QStringList{QStringLiteral("|PRVMode|0|")});
    EXPECT_FALSE(Service->LockLocalInput());

    Rtc()->ClearJournal();
    Service->PrivacyRequested(c1, C1, on);
    EXPECT_EQ(Rtc()->Calls("rtc_set_activate_BlackScreen").size(), 1u);
    EXPECT_TRUE(Service->LockLocalInput());
    EXPECT_TRUE(InputLock.locked());
    EXPECT_TRUE(Service->LocalInputLocked());
    EXPECT_FALSE(Service->PrivacyMode()) << "nothing shown yet";
    Service->LocalFrame();
    Service->LocalFrame();
    EXPECT_TRUE(Service->PrivacyMode());
    for (const QString& id : {C1, C2})
        EXPECT_EQ(SentTo(id), QStringList{QStringLiteral("|PRVMode|1|")}) << id.toStdString();

    Rtc()->ClearJournal();
    Service->PrivacyRequested(c2, C2, off);
    EXPECT_EQ(Rtc()->Calls("rtc_set_deactivate_BlackScreen").size(), 1u);
    EXPECT_FALSE(InputLock.locked());
    Service->LocalFrame();
    EXPECT_FALSE(Service->PrivacyMode());
    for (const QString& id : {C1, C2})
        EXPECT_EQ(SentTo(id), QStringList{QStringLiteral("|PRVMode|0|")}) << id.toStdString();

    // The stream's end frees the local input a privacy screen had locked.
    Service->PrivacyRequested(c1, C1, on);
    EXPECT_TRUE(InputLock.locked());
    Service->StopStreaming();
    EXPECT_FALSE(InputLock.locked());
    EXPECT_FALSE(Service->LocalInputLocked());
    EXPECT_TRUE(Service->StopRequested());
}

}  // namespace
