// The status bar of the main window follows its signalling link to the local service: the login
// shows Connected, a dropped link shows the connection in progress, the reconnection Connected
// again; a refused login never shows Connected. The default global host is shown without host
// and port.

#include "foundation/date_time_utils.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "tests/support/fake_network_online_state.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/connection_state_display.h"
#include "ui/connection_status_image.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A login crosses the service's thread, the signalling link's and the main thread over TLS: the
// sanitizer builds wait longer for it.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = SanitizerScaled(30s)) {
    return PumpQtUntil(done, timeout);
}

class PrimaryFormConnectionState : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        GV_UserInfoSet = true;
    }
    void TearDown() override {
        Deployment::restoreEndpoints();
        GV_UserInfoSet = false;
        GV_LastMessageTime = 0;
        WindowAtLocalServiceTest::TearDown();
    }

    std::unique_ptr<TPrimaryForm> ShownWindow() {
        auto window = std::make_unique<TPrimaryForm>();
        ShowAlone(*window);
        return window;
    }

    QString OnlineId() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return computer.id;
        return {};
    }

    static bool Shows(TPrimaryForm& window, const QString& text) {
        return window.stateDisplay().label()->text() == text;
    }

    QString HostAndPort() const { return QStringLiteral("127.0.0.1: ") + QString::number(Service.port()); }

    // A dropped link counts as a lost connection to the internet, with no new try, on a machine
    // without a network beyond loopback: these cases are about a machine that is on line.
    FakeNetworkOnlineState Online{true};
};

TEST_F(PrimaryFormConnectionState, TheLabelFollowsLoginDropAndReconnectionOnAnotherHost) {
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    const QString connected = QStringLiteral("Connected to ") + HostAndPort() + QStringLiteral(" (secure connection)");
    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, connected); }))
        << window->stateDisplay().label()->text().toStdString();
    EXPECT_EQ(window->stateDisplay().image()->imageColor(), StatusColor::Green);
    EXPECT_EQ(window->GetClientStatus(), CT_TClientState::Connected);
    EXPECT_FALSE(window->GetUpdateStatus());

    // A recent activity makes the link come back within seconds.
    GV_LastMessageTime = NowDateTime();
    const QString id = OnlineId();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(Service.closeConnection(id, QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] {
        return Shows(*window, QStringLiteral("Connection in progress to ") + HostAndPort());
    })) << window->stateDisplay().label()->text().toStdString();
    EXPECT_EQ(window->stateDisplay().image()->imageColor(), StatusColor::Red);

    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, connected); }))
        << window->stateDisplay().label()->text().toStdString();
    // Each change shown once by the status thread, with the automatic-connection check after it.
    // The thread writes its line after the label changed, so the second line may still be coming.
    const auto connectedLines = [&] {
        return Captured.text().count(QStringLiteral("[TTHUdateLabelConnectionState.UpdateState]: Status changed: Connected"));
    };
    EXPECT_TRUE(PumpUntil([&] { return connectedLines() >= 2; }));
    EXPECT_EQ(connectedLines(), 2);
}

TEST_F(PrimaryFormConnectionState, TheDefaultHostIsShownWithoutHostAndPort) {
    DeploymentEndpoints endpoints = Deployment::defaults();
    endpoints.globalSignallingHost = QStringLiteral("127.0.0.1");
    Deployment::setEndpointsForTests(endpoints);
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, QStringLiteral("Connected (secure connection)")); }))
        << window->stateDisplay().label()->text().toStdString();
}

TEST_F(PrimaryFormConnectionState, ARefusedLoginNeverShowsConnected) {
    Service.setLoginBehaviour({.refuse = true});
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    // The window shows its starting state once the status thread is asked to refresh the label.
    window->SetUpdateLabelStatus(true);
    const QString connecting = QStringLiteral("Connection in progress to ") + HostAndPort();
    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, connecting); }))
        << window->stateDisplay().label()->text().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return Service.journal().lastSequence() > 0; }));
    EXPECT_FALSE(PumpUntil([&] { return window->GetClientStatus() == CT_TClientState::Connected; }, 3s));
    EXPECT_TRUE(Shows(*window, connecting));
}

// A server that cannot be reached, or one whose certificate the configured CA file does not
// vouch for, is named on the status bar instead of a connection in progress without end.
TEST_F(PrimaryFormConnectionState, AServerThatCannotBeReachedIsNamed) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    GV_WebSocketPort = port;
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    window->SetUpdateLabelStatus(true);
    const QString named = QStringLiteral("Cannot reach the server 127.0.0.1: %1").arg(port);
    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, named); })) << window->stateDisplay().label()->text().toStdString();
    EXPECT_EQ(window->stateDisplay().image()->imageColor(), StatusColor::Red);
}

TEST_F(PrimaryFormConnectionState, ACertificateTheCaFileDoesNotVouchForIsRefusedAndNamed) {
    LocalService other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(WriteSConfTrusting(other.caFilePath()));
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    window->SetUpdateLabelStatus(true);
    const QString refused = QStringLiteral("The server ") + HostAndPort() +
                            QStringLiteral(" is refused: the configured CA file does not vouch for its certificate");
    ASSERT_TRUE(PumpUntil([&] { return Shows(*window, refused); })) << window->stateDisplay().label()->text().toStdString();
    EXPECT_NE(window->GetClientStatus(), CT_TClientState::Connected);
}

// The tray program's "Quit" with a controller connected: the window comes to the front and the
// close asks about the active connections instead of ending the process behind the user's back.
TEST_F(PrimaryFormConnectionState, QuitFromTheTrayWithAPeerAsksAboutTheActiveConnections) {
    const std::unique_ptr<TPrimaryForm> window = ShownWindow();
    ASSERT_TRUE(PumpUntil([&] { return window->GetClientStatus() == CT_TClientState::Connected; }));
    ASSERT_TRUE(window->rtcClient());
    if (!window->rtcClient()->Active())
        window->rtcClient()->SetActive(true);
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    ASSERT_NE(window->rtcClient()->AddPeer(QStringLiteral("peer-1"), window->rtcClient()->FindEndPoint(), false, values),
              nullptr);
    QStringList questions;
    window->setQuestions([&](const QString&, const QString& text) {
        questions << text;
        return false;
    });
    window->hide();
    window->CloseFromTaskBar();
    EXPECT_EQ(questions, QStringList{QStringLiteral("There are active connections. Close the program anyway?")});
    // Declined: the window stays, in front.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(GV_AppTerminating.load());
}

}  // namespace
