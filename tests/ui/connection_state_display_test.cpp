// The link's state on the status bar and in the bridge's balloons: the texts by the host rule,
// the colours, the icon numbers, the hidden window, and a state recorded twice shown once.

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "tests/support/program_log_capture.h"
#include "ui/connection_state_display.h"
#include "ui/connection_status_image.h"

#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

struct Balloon {
    QString title;
    QString text;
    int32_t icon;
};

class ConnectionStateDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_WebSocketHost = QStringLiteral("gateway.example.test");
        GV_WebSocketPort = 443;
        GV_DebugMode = true;
        GV_StartedAsService = false;
        DeploymentEndpoints endpoints = Deployment::defaults();
        endpoints.globalSignallingHost = QStringLiteral("gateway.example.test");
        Deployment::setEndpointsForTests(endpoints);
        Display = std::make_unique<ConnectionStateDisplay>(
            &Bar, ConnectionStateDisplayParts{
                      .windowVisible = [this] { return Visible; },
                      .lastInboundCount = [this] { return Inbound; },
                      .balloon = [this](const QString& title, const QString& text,
                                        int32_t icon) { Balloons.push_back({title, text, icon}); },
                      .refreshIdAndPassword = [this] { ++IdRefreshes; },
                  });
    }
    void TearDown() override {
        Deployment::restoreEndpoints();
        GV_StartedAsService = false;
    }

    static void OnOtherHost() {
        GV_WebSocketHost = QStringLiteral("127.0.0.1");
        GV_WebSocketPort = 8443;
    }
    QString Label() const { return Display->label()->text(); }
    uint32_t Color() const { return Display->image()->imageColor(); }

    QStatusBar Bar;
    std::unique_ptr<ConnectionStateDisplay> Display;
    bool Visible = true;
    int Inbound = 0;
    int IdRefreshes = 0;
    std::vector<Balloon> Balloons;
    ProgramLogCapture Log;
};

struct ShownCase {
    CT_TClientState state;
    bool defaultHost;
    const char* label;
    uint32_t color;
    const char* balloonText;
    int32_t icon;
};

TEST_F(ConnectionStateDisplayTest, EachStateShowsItsTextColourAndBalloon) {
    const ShownCase cases[] = {
        {CT_TClientState::Connected, true, "Connected (secure connection)", StatusColor::Green,
         "Connected in receive mode.", BalloonIcon::Plain},
        {CT_TClientState::Connected, false, "Connected to 127.0.0.1: 8443 (secure connection)", StatusColor::Green,
         "Connected in receive mode.", BalloonIcon::Plain},
        {CT_TClientState::Disconnected, true, "Connection in progress", StatusColor::Red, "Connection in progress",
         BalloonIcon::Warning},
        {CT_TClientState::Disconnected, false, "Connection in progress to 127.0.0.1: 8443", StatusColor::Red,
         "Connection in progress to 127.0.0.1: 8443", BalloonIcon::Warning},
        {CT_TClientState::NoInternet, true, "No internet connection", StatusColor::White, "No internet connection",
         BalloonIcon::Warning},
        {CT_TClientState::DLLProblem, false, "Impossible to connect", StatusColor::Red, "Impossible to connect",
         BalloonIcon::Warning},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.defaultHost)
            SetUp();
        else
            OnOtherHost();
        Balloons.clear();
        Display->SetFormStatus(c.state, false);
        EXPECT_EQ(Label(), QString::fromUtf8(c.label));
        EXPECT_EQ(Color(), c.color);
        EXPECT_EQ(Display->image()->imageColorAlpha(), 255);
        ASSERT_EQ(Balloons.size(), 1u);
        EXPECT_EQ(Balloons[0].text, QString::fromUtf8(c.balloonText));
        EXPECT_EQ(Balloons[0].icon, c.icon);
        EXPECT_TRUE(Balloons[0].title.endsWith(QLatin1Char(' ') + GV_VersionFull.get()));
    }
}

TEST_F(ConnectionStateDisplayTest, ConnectedBalloonTellsOfLastIncomingConnectionsAndTheServiceStart) {
    Inbound = 2;
    GV_StartedAsService = true;
    Display->SetFormStatus(CT_TClientState::Connected, false);
    ASSERT_EQ(Balloons.size(), 1u);
    EXPECT_EQ(Balloons[0].icon, BalloonIcon::WithConnections);
    EXPECT_TRUE(Balloons[0].text.endsWith(QStringLiteral(" running as service and minimized. Connected in receive mode")))
        << Balloons[0].text.toStdString();
    // Only the label: no balloon.
    Display->SetFormStatus(CT_TClientState::Disconnected, true);
    EXPECT_EQ(Balloons.size(), 1u);
    EXPECT_EQ(Label(), QStringLiteral("Connection in progress"));
}

TEST_F(ConnectionStateDisplayTest, AHiddenWindowGetsOnlyTheBalloonButTheLibraryProblemStillReachesTheLabel) {
    Display->SetFormStatus(CT_TClientState::Connected, false);
    Visible = false;
    Display->SetFormStatus(CT_TClientState::Disconnected, false);
    EXPECT_EQ(Label(), QStringLiteral("Connected (secure connection)"));
    EXPECT_EQ(Color(), StatusColor::Green);
    EXPECT_EQ(Balloons.size(), 2u);
    Display->SetFormStatus(CT_TClientState::DLLProblem, false);
    EXPECT_EQ(Label(), QStringLiteral("Impossible to connect"));
    EXPECT_EQ(Color(), StatusColor::Red);
    EXPECT_EQ(Balloons.size(), 3u);
}

TEST_F(ConnectionStateDisplayTest, RecordingAStateTwiceRaisesTheFlagOnceAndShowingClearsBothFlags) {
    Display->updateAppState(CT_TClientState::Disconnected);  // the starting state
    EXPECT_FALSE(Display->updateStatus());
    Display->updateAppState(CT_TClientState::Connected);
    EXPECT_TRUE(Display->updateStatus());
    Display->setUpdateLabelStatus(true);
    Display->SetFormStatus(Display->state(), false);
    EXPECT_FALSE(Display->updateStatus());
    EXPECT_FALSE(Display->updateLabelStatus());
    Display->updateAppState(CT_TClientState::Connected);
    EXPECT_FALSE(Display->updateStatus());
    EXPECT_EQ(Log.text().count(QStringLiteral("[updateAppState]: Connected")), 1);
    Display->updateAppState(CT_TClientState::DLLProblem);
    EXPECT_TRUE(Display->updateStatus());
    EXPECT_EQ(Display->state(), CT_TClientState::DLLProblem);
}

// The status thread reads the state, then shows it; the link may connect in between. Seen on a
// loaded machine: the label stayed on "Connection in progress" for good while the link was up.
TEST_F(ConnectionStateDisplayTest, AStateRecordedWhileAnOlderOneIsShownIsShownOnTheNextPass) {
    OnOtherHost();
    Display->updateAppState(CT_TClientState::Connected);
    Display->SetFormStatus(CT_TClientState::Disconnected, false);  // read before the link came up
    EXPECT_EQ(Label(), QStringLiteral("Connection in progress to 127.0.0.1: 8443"));
    ASSERT_TRUE(Display->updateStatus());
    Display->SetFormStatus(Display->state(), false);
    EXPECT_EQ(Label(), QStringLiteral("Connected to 127.0.0.1: 8443 (secure connection)"));
    EXPECT_FALSE(Display->updateStatus());
}

TEST_F(ConnectionStateDisplayTest, UpdateStateLabelShowsAtOnceEvenHiddenAndAlwaysTellsTheBridgeTheIcon) {
    Visible = false;
    Display->updateAppState(CT_TClientState::Connected);
    Display->UpdateStateLabel(false);
    EXPECT_EQ(Label(), QStringLiteral("Connected (secure connection)"));
    EXPECT_EQ(IdRefreshes, 1);
    ASSERT_EQ(Balloons.size(), 1u);
    EXPECT_TRUE(Balloons[0].title.isEmpty());
    EXPECT_TRUE(Balloons[0].text.isEmpty());
    EXPECT_EQ(Balloons[0].icon, BalloonIcon::Plain);
    EXPECT_FALSE(Display->updateStatus());

    Display->UpdateStateLabel(true);
    ASSERT_EQ(Balloons.size(), 2u);
    // The balloon names host and port even on the default host.
    EXPECT_EQ(Balloons[1].text, QStringLiteral("Connected to gateway.example.test: 443 (secure connection)"));

    Display->updateAppState(CT_TClientState::NoInternet);
    Display->UpdateStateLabel(false);
    EXPECT_EQ(Label(), QStringLiteral("No internet connection"));
    EXPECT_EQ(Balloons.back().icon, BalloonIcon::Warning);
    EXPECT_TRUE(Balloons.back().text.isEmpty());

    // No library-problem case: only the flags are cleared.
    Display->updateAppState(CT_TClientState::DLLProblem);
    const size_t before = Balloons.size();
    Display->UpdateStateLabel(true);
    EXPECT_EQ(Balloons.size(), before);
    EXPECT_EQ(Label(), QStringLiteral("No internet connection"));
    EXPECT_FALSE(Display->updateStatus());
}

}  // namespace
