#pragma once
// A server hub against the local service on loopback: the program's endpoint values point at the
// service's signalling path, the settings file beside the program names the service's CA file,
// the login frame is an installation's, and the real-time client and session component run over
// the fake native library. The clock is the test's.

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/global_vars.h"
#include "platform/desktop_attachment.h"
#include "server/network_settings.h"
#include "server/server_hub.h"
#include "tests/server/recording_server_hub_window.h"
#include "tests/support/fake_drop_path_source.h"
#include "tests/support/fake_input_injector.h"
#include "tests/support/fake_network_online_state.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/local_service_beside_program.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tools/localservice/control_value.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

// Runs the main thread's queued work until `done` holds, at most `timeout` of real time.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kSignallingWait) {
    return PollUntil(
        done,
        [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(2ms);
        },
        timeout);
}

// Runs the main thread's queued work for `duration` of real time.
inline void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

class SignallingHubTest : public ::testing::Test, public LocalServiceBesideProgram {
protected:
    void SetUp() override {
        ASSERT_EQ(StartLocalService(), "");
        PointAt(Service.port());
        GV_LastMessageTime = 0;
        // Every line logged, so that tests can read the ordinary ones too.
        GV_DebugMode = true;
        GV_MultiUser = false;
        GV_PreventSystemSleep = false;
        GV_NewConnectionParam = TNewConnectionParam{};
        ASSERT_TRUE(NoXServers.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        Rtc = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Rtc->ReadyForConnection());
        Rtc->SetActive(true);
        Control = TZRTCDesktopControl::Create({.InputInjector = std::make_shared<FakeInputInjector>(),
                                               .DropPathSource = std::make_shared<FakeDropPathSource>()});
        Control->SetClientWebRTC(Rtc);
    }
    void TearDown() override {
        Hub.reset();
        Control.reset();
        Rtc.reset();
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
        SharedNetworkSettings::setConfiguredProxy(std::nullopt);
        GV_LastMessageTime = 0;
    }

    static void PointAt(quint16 port) {
        GV_WebSocketHost = QStringLiteral("127.0.0.1");
        GV_WebSocketPort = port;
        GV_WebSocketPath = QStringLiteral("/socket/websocket");
    }

    void MakeHub() {
        Hub = std::make_unique<ServerHub>(ServerHubParts{
            .window = &Window,
            .rtcClient = Rtc,
            .desktopControl = Control,
            .loginFrame = [this](const QString& user) {
                LoginUsers << user;
                return LoginFrameText;
            },
            .clientMessage = [this](const QString& text) { Dispatched << text; },
            .idleSeconds = [this] { return IdleSeconds.load(); },
        });
    }

    // Makes the hub, starts it and waits until its login reached the service.
    void StartAndLogIn() {
        MakeHub();
        const uint64_t before = Service.journal().lastSequence();
        Hub->StartSocketConnection();
        ASSERT_TRUE(AwaitLogin(before)) << "no login reached the service";
        ASSERT_TRUE(PumpUntil([&] { return !Id().isEmpty(); }));
    }

    // Waits for a login frame after `afterSequence`, running the main thread meanwhile.
    bool AwaitLogin(uint64_t afterSequence) {
        return PumpUntil([&] { return LoginsAfter(afterSequence) > 0; });
    }
    int LoginsAfter(uint64_t afterSequence) {
        int logins = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom(afterSequence + 1))
            if (entry.kind == JournalKind::FrameIn && entry.text.contains(QStringLiteral("\"msg\":\"login\"")))
                ++logins;
        return logins;
    }
    // The identifier the service gave the hub's connection; empty while none is online.
    QString Id() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return computer.id;
        return {};
    }
    // Whether the service received exactly `text` from the hub after `afterSequence`.
    bool ServiceReceived(const QString& text, uint64_t afterSequence = 0, std::chrono::milliseconds wait = kSignallingWait) {
        return Service.journal()
            .waitFor([&](const JournalEntry& entry) { return entry.kind == JournalKind::FrameIn && entry.text == text; },
                     wait, afterSequence)
            .has_value();
    }

    static QString InstallationLogin() {
        InstallationIdentity identity;
        return ScriptedSignallingClient::loginFrame(identity, SignallingControlValue(identity.password));
    }

    ManualClock Clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    FakeNetworkOnlineState Online{true};
    QTemporaryDir NoXServers;
    RecordingServerHubWindow Window;
    std::shared_ptr<TWebRtcClientVcl> Rtc;
    std::shared_ptr<TZRTCDesktopControl> Control;
    std::unique_ptr<ServerHub> Hub;
    QString LoginFrameText = InstallationLogin();
    QStringList LoginUsers;
    QStringList Dispatched;
    std::atomic<int32_t> IdleSeconds{0};
};
