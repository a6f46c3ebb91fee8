// The history's online-state poll against the local service, reporting to a recording window.

#include "watchthreads/history_online_state_thread.h"

#include "tests/server/local_web_api_fixture.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_main_form.h"

using namespace std::chrono_literals;

namespace {

class HistoryOnlineStateThreadTest : public LocalWebApiTest {
protected:
    void TearDown() override {
        GV_OperatorInfo = CT_TOperatorInfo{};
        LocalWebApiTest::TearDown();
    }
    static void SignIn() {
        CT_TOperatorInfo signedIn;
        signedIn.sOperatorRole = QStringLiteral("admin");
        signedIn.sToken = QStringLiteral("op-token");
        GV_OperatorInfo = signedIn;
    }
    HistoryOnlineStateParts parts() {
        return {.window = Window.interfaceHandle<IAddressBookRole>(), .refresh = Refresh};
    }
    int count(const QString& call) const { return Window.Journal.calls().count(call); }
    size_t onlineQueries() {
        size_t n = 0;
        for (const JournalEntry& request : Requests())
            n += request.path.endsWith(QStringLiteral("/computers/isonline")) ? 1 : 0;
        return n;
    }
    static bool WaitFor(const std::function<bool()>& done) {
        return PollUntil(done, [] { std::this_thread::sleep_for(5ms); }, 30s);
    }

    // Asked once; the recording window shows nothing, so only a test's own shown() meets it.
    static std::shared_ptr<HistoryRefreshRequest> AskedOnce() {
        auto request = std::make_shared<HistoryRefreshRequest>();
        request->ask();
        return request;
    }

    RecordingMainForm Window;
    std::shared_ptr<HistoryRefreshRequest> Refresh = AskedOnce();
};

TEST(HistoryRefreshRequest, AnAskMadeWhileAnAnswerIsOnItsWayOutlivesThatAnswer) {
    HistoryRefreshRequest request;
    EXPECT_FALSE(request.asked());
    request.ask();
    request.fetched(request.asksSoFar());
    EXPECT_TRUE(request.asked()) << "fetched is not yet shown";
    request.ask();  // the window asks again before it shows the answer on its way
    request.shown();
    EXPECT_TRUE(request.asked()) << "the later ask is not met by the earlier answer";
    const uint64_t answering = request.asksSoFar();
    request.fetched(answering);
    request.fetched(answering - 1);  // a slower, older pass does not move the mark back
    request.shown();
    EXPECT_FALSE(request.asked());
}

TEST_F(HistoryOnlineStateThreadTest, OperatorGetsTheStatesOfTheHistory) {
    SignIn();
    Answer("PUT", "/rest/api/computers/isonline", R"({"111111111":"true","222222222":"false"})");
    TTHUpdateHistoryHostsConnectionState poll(parts());
    poll.SetPShl("111111111|222222222");
    poll.Start();

    ASSERT_TRUE(WaitFor([&] { return count("PopulateChrono()") >= 1; }));
    Refresh->shown();
    EXPECT_EQ(Window.idList(), QStringList({"111111111=true", "222222222=false"}));
    const JournalEntry request = Requests().front();
    EXPECT_EQ(request.verb, QStringLiteral("PUT"));
    EXPECT_EQ(request.path, QStringLiteral("/rest/api/computers/isonline"));
    EXPECT_EQ(request.query, QStringLiteral("id_list=111111111|222222222"));
    EXPECT_EQ(Header(request, "Authorization"), "Bearer op-token");
    const QStringList calls = Window.Journal.calls();
    EXPECT_LT(calls.indexOf("ResetIDList()"), calls.indexOf("SetIdList(111111111=true|222222222=false)"));
}

TEST_F(HistoryOnlineStateThreadTest, WithoutOperatorTheListIsOnlyEmptiedAndNothingIsAsked) {
    TTHUpdateHistoryHostsConnectionState poll(parts());
    poll.SetPShl("111111111");
    poll.Start();

    ASSERT_TRUE(WaitFor([&] { return count("ResetIDList()") >= 3; }));
    EXPECT_EQ(onlineQueries(), 0u);
    EXPECT_EQ(count("PopulateChrono()"), 0);
    EXPECT_TRUE(Window.idList().isEmpty());
}

TEST_F(HistoryOnlineStateThreadTest, NothingIsPolledUnlessAskedAndListed) {
    SignIn();
    Refresh = std::make_shared<HistoryRefreshRequest>();
    TTHUpdateHistoryHostsConnectionState poll(parts());
    poll.SetPShl("111111111");
    poll.Start();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(poll.PollsDone(), 0);

    poll.SetPShl("");
    Refresh->ask();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(poll.PollsDone(), 0);
    EXPECT_EQ(onlineQueries(), 0u);
}

TEST_F(HistoryOnlineStateThreadTest, StopEndsThePollAndStaysSet) {
    TTHUpdateHistoryHostsConnectionState poll(parts());
    poll.SetPShl("111111111");
    poll.Start();
    ASSERT_TRUE(WaitFor([&] { return poll.PollsDone() >= 1; }));
    poll.SetStop(true);
    const int polls = poll.PollsDone();
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(poll.PollsDone(), polls + 1);
    EXPECT_TRUE(poll.GetStop());
}

}  // namespace
