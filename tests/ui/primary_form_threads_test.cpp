// The main window's background threads as its creation starts them: the controllers' watch, the
// invitation badge (only with invitations on) and the two promotion threads run from the creation
// on, are held in the window's thread table, and end once the close has left the gateway, with
// the window still there (the close waits for none of them).

#include "foundation/global_vars.h"
#include "server/rest_functions.h"
#include "server/web_api_bases.h"
#include "tools/localservice/local_service_core.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct WatchThread {
    WindowThreadSlot slot;
    const char* begins;
    const char* ends;
};

const WatchThread kControls{WindowThreadSlot::ControlsAreConnected, "[TTHControlsAreConnected.Execute] Start ",
                            "[TTHControlsAreConnected.Execute] END "};
const WatchThread kBadge{WindowThreadSlot::ShowUpdateBellButtonBadge, "[TTHShowUpdateBellButtonBadge.Begin] ",
                         "[TTHShowUpdateBellButtonBadge.END] "};
const WatchThread kPromoFetch{WindowThreadSlot::GetPromoNotifications, "[TTHGetPromoNotifications.Execute] Start ",
                              "[TTHGetPromoNotifications.Execute]: end"};
const WatchThread kPromoShow{WindowThreadSlot::ShowPromoNotifications, "[TTHShowPromoNotifications.Execute] Start ",
                             "[TTHShowPromoNotifications.Execute] Exit "};

class PrimaryFormThreads : public WindowAtLocalServiceTest {
protected:
    void TearDown() override {
        GV_EnableInvitations = true;
        WindowAtLocalServiceTest::TearDown();
    }

    std::unique_ptr<TPrimaryForm> CreatedWindow() {
        auto window = std::make_unique<TPrimaryForm>();
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [this] { ++Ends; };
        window->FormCreate(seams);
        PrimaryFormCloseSeams close;
        close.endProcess = [this] { ++Ends; };
        window->setCloseSeams(std::move(close));
        return window;
    }

    bool Logged(const char* line) { return Captured.text().contains(QLatin1String(line)); }

    int Ends = 0;
};

TEST_F(PrimaryFormThreads, TheWatchThreadsStartWithTheWindowAndEndAtItsClose) {
    GV_EnableInvitations = true;
    const auto window = CreatedWindow();
    window->show();
    for (const WatchThread& thread : {kControls, kBadge, kPromoFetch, kPromoShow}) {
        const auto held = window->threads().held(thread.slot);
        ASSERT_TRUE(held) << thread.begins;
        EXPECT_FALSE(held->StopRequested()) << thread.begins;
        EXPECT_TRUE(PumpQtUntil([&] { return Logged(thread.begins); }, 20s)) << thread.begins;
        EXPECT_FALSE(Logged(thread.ends)) << thread.ends;
    }

    window->close();
    EXPECT_EQ(Ends, 1);
    for (const WatchThread& thread : {kControls, kBadge, kPromoFetch, kPromoShow}) {
        EXPECT_TRUE(window->threads().held(thread.slot)->StopRequested()) << thread.ends;
        EXPECT_TRUE(PumpQtUntil([&] { return Logged(thread.ends); }, 20s)) << thread.ends;
    }
}

TEST_F(PrimaryFormThreads, WithoutInvitationsNoBadgeThreadRuns) {
    GV_EnableInvitations = false;
    const auto window = CreatedWindow();
    EXPECT_FALSE(window->threads().held(WindowThreadSlot::ShowUpdateBellButtonBadge));
    EXPECT_TRUE(window->threads().held(WindowThreadSlot::ControlsAreConnected));
    EXPECT_TRUE(window->threads().held(WindowThreadSlot::GetPromoNotifications));
    window->AppTerminate();
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(PumpQtUntil([&] { return Logged(kControls.ends); }, 20s));
    EXPECT_FALSE(Logged(kBadge.begins));
}

}  // namespace

namespace {

const ServiceAccount kOperator{.username = "ada@example.test", .password = "pw-ada", .roles = "ROLE_Admin", .idUser = "11"};

class PrimaryFormHistoryStates : public PrimaryFormThreads {
protected:
    void TearDown() override {
        GV_OperatorInfo = CT_TOperatorInfo{};
        PrimaryFormThreads::TearDown();
    }
    // An operator signed in at the local service, as the login leaves it.
    void SignIn() {
        Service.onServiceThread([](LocalServiceCore& core) { core.state().accounts.add(kOperator); });
        TRestFunctions2_0 login;
        login.SetHostURL(WebApiAccountBase());
        ASSERT_TRUE(login.TestLogin(kOperator.username, kOperator.password));
        CT_TOperatorInfo signedIn;
        signedIn.sOperatorRole = QStringLiteral("ROLE_Admin");
        signedIn.sToken = login.AccessTokenRestApi();
        GV_OperatorInfo = signedIn;
    }
    QString OnlineId() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return computer.id;
        return {};
    }
    static std::shared_ptr<IWindowThread> HistoryThread(TPrimaryForm& window) {
        return window.threads().held(WindowThreadSlot::UpdateHistoryHostsConnectionState);
    }
};

// Each load of the history replaces the online-state thread; the one before is told to stop and
// the window waits for none of them.
TEST_F(PrimaryFormHistoryStates, EachLoadStartsAThreadThatAsksTheServiceAndReplacesTheOneBefore) {
    const auto window = CreatedWindow();
    window->show();
    ASSERT_TRUE(PumpQtUntil([&] { return !OnlineId().isEmpty(); }, 20s)) << "the window never logged in";
    const QString own = OnlineId();

    // Nobody signed in: no thread.
    window->StartHistoryOnlineState(own);
    EXPECT_EQ(HistoryThread(*window), nullptr);

    SignIn();
    window->askHistoryRefresh();
    window->StartHistoryOnlineState(own + QStringLiteral("|999999999"));
    const auto first = HistoryThread(*window);
    ASSERT_NE(first, nullptr);
    // The marks are applied on the main thread: the request is met once they are.
    ASSERT_TRUE(PumpQtUntil([&] { return window->idList().size() == 2 && !window->historyRefreshAsked(); }, 20s))
        << "no answer reached the window";
    EXPECT_EQ(window->idList(), QStringList({own + QStringLiteral("=true"), QStringLiteral("999999999=false")}));
    EXPECT_FALSE(window->historyRefreshAsked()) << "the request was met";
    EXPECT_FALSE(first->StopRequested());

    window->StartHistoryOnlineState(own);
    const auto second = HistoryThread(*window);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->StopRequested());
    EXPECT_FALSE(second->StopRequested());

    // Signed out, the next load ends the running thread and starts none.
    GV_OperatorInfo = CT_TOperatorInfo{};
    window->StartHistoryOnlineState(own);
    EXPECT_TRUE(second->StopRequested());
    EXPECT_EQ(HistoryThread(*window), nullptr);

    SignIn();
    window->StartHistoryOnlineState(own);
    const auto third = HistoryThread(*window);
    ASSERT_NE(third, nullptr);
    window->StopAllThreads();
    EXPECT_TRUE(third->StopRequested());
}

}  // namespace
