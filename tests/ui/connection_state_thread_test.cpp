// The status thread's steps on each change to Connected: the console agent's hand-off into a real
// INI file (the agent's services and its call recorded) and the automatic connection, every time.

#include "ui/connection_state_thread.h"

#include "foundation/global_vars.h"
#include "foundation/ini_document.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_main_form.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ConnectionStateThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_IDRemote = QStringLiteral("123456789");
        GV_RebrandingAddressBookUser = QString();
    }
    int automaticConnects() const { return int(Window.Journal.calls().filter("CheckAndGetAutomaticConnect(").size()); }
    QString chka() const {
        return IniDocument(QString::fromUtf8(ReadWholeFile(Folder.filePath("zrch.ini")))).value("CH", "CHKA").value_or(QString());
    }
    // Raises the window's state-change flag until the thread has run one more refresh.
    void changeToConnected() {
        const int before = automaticConnects();
        Window.ClientStatus = CT_TClientState::Connected;
        Window.UpdateStatus = true;
        ASSERT_TRUE(PollUntil([&] { return automaticConnects() > before; }, [] { std::this_thread::sleep_for(5ms); }, 30s));
        Window.UpdateStatus = false;
    }
    std::unique_ptr<TTHUdateLabelConnectionState> start() {
        return std::make_unique<TTHUdateLabelConnectionState>(
            Window.interfaceHandle<IStatusRole>(), QStringLiteral("/opt/zr/ZandrexRemote"), [] { return true; },
            ConsoleAgentParts{.serviceRunning = [this](const QString& name) { return AgentRunning && name == "ZandrexCAsvc"; },
                              .iniPath = Folder.filePath("zrch.ini"),
                              .callAgent = [this](const ConsoleAgentEndpoint&) { ++AgentCalls; }});
    }

    FakeMachineIdentity Machine;
    ManualClock Clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC).toLocalTime()};
    QTemporaryDir Folder;
    RecordingMainForm Window;
    std::atomic<bool> AgentRunning{true};
    std::atomic<int> AgentCalls{0};
};

TEST_F(ConnectionStateThreadTest, EachChangeToConnectedHandsOffAgainAndTriggersTheAutomaticConnection) {
    auto thread = start();
    changeToConnected();
    EXPECT_EQ(chka(), "20260315100000");
    EXPECT_GE(AgentCalls.load(), 1);

    Clock.advance(2min);
    changeToConnected();
    EXPECT_EQ(chka(), "20260315100200");

    // Without the agent nothing more is written or called, and the automatic connection still runs.
    AgentRunning = false;
    thread.reset();
    const int calls = AgentCalls.load();
    thread = start();
    Clock.advance(2min);
    changeToConnected();
    EXPECT_EQ(chka(), "20260315100200");
    EXPECT_EQ(AgentCalls.load(), calls);
}

}  // namespace
