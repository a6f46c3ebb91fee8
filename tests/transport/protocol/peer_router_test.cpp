// The router of one side: a message reaches the handler registered for its type, on the executor
// the router was declared with; the mirror rule and the gate's table turn away what the sender's
// standing does not allow; what it turns away is counted and logged without flooding the log.

#include "transport/protocol/peer_router.h"

#include "platform/task_group.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

using namespace peer_message;

// What a side hands its handlers: here, where the log lines and the handled words go.
struct Journal {
    std::mutex Lock;  // guards Lines and Handled: a posted handler writes from its own thread
    std::condition_variable Changed;
    QStringList Lines;
    QStringList Handled;
};

struct TestCall {
    Journal* Into;
    void Log(const QString& Line, bool) const {
        std::lock_guard lock(Into->Lock);
        Into->Lines.append(Line);
    }
    void Handled(const QString& What) const {
        {
            std::lock_guard lock(Into->Lock);
            Into->Handled.append(What);
        }
        Into->Changed.notify_all();
    }
};

constexpr PeerStanding kController{.Role = PeerRole::Controller, .Grant = {.Control = true, .Files = true}};
constexpr PeerStanding kViewOnlyController{.Role = PeerRole::Controller, .Grant = {}};
constexpr PeerStanding kHost{.Role = PeerRole::Host, .Grant = {}};

class PeerRouterTest : public ::testing::Test {
protected:
    PeerRouterTest() {
        HostSide.on<FolderListRequest>([](const FolderListRequest& M, const TestCall& C) { C.Handled(M.Folder); });
        HostSide.on<MakeFolderRequest>([](const MakeFolderRequest&, const TestCall&) {
            throw std::runtime_error("no room");
        });
        ControllerSide.on<FilesDeleted>(
            [](const FilesDeleted& M, const TestCall& C) { C.Handled(M.Names.join(QLatin1Char(','))); });
    }
    Journal Log;
    TestCall Call{&Log};
    PeerRouter<TestCall> HostSide{"Host", PeerRole::Controller, PeerExecutor::DispatchingThread()};
    PeerRouter<TestCall> ControllerSide{"Controller", PeerRole::Host, PeerExecutor::DispatchingThread()};
};

// The handler of the message's type, and only its: a message of a type without one is taken and
// left; the mirror rule comes from the gate (a controller's word from a host, a host's word from a
// controller, a message on the router of the other side are refused), whatever rights are granted.
TEST_F(PeerRouterTest, RoutesByTypeAfterTheMirrorRule) {
    struct Row {
        const char* Case;
        bool ToHostSide;
        PeerMessage Message;
        PeerStanding Sender;
        PeerRouteResult Result;
        QStringList Handled;
    };
    const Row rows[] = {
        {"a controller's request", true, FolderListRequest{QStringLiteral("C:\\")}, kController,
         PeerRouteResult::Handled, {QStringLiteral("C:\\")}},
        {"a view-only controller's request (its handler judges the file right)", true, FolderListRequest{},
         kViewOnlyController, PeerRouteResult::Handled, {QString()}},
        {"a controller's word without a handler", true, RenameRequest{}, kController, PeerRouteResult::NoHandler, {}},
        {"a host's word from a controller", true, FilesDeleted{{QStringLiteral("a")}}, kController,
         PeerRouteResult::Refused, {}},
        {"a controller's word from a host, on the host's router", true, FolderListRequest{}, kHost,
         PeerRouteResult::Refused, {}},
        {"a host's report", false, FilesDeleted{{QStringLiteral("a"), QStringLiteral("b")}}, kHost,
         PeerRouteResult::Handled, {QStringLiteral("a,b")}},
        {"a controller's word from a host", false, FolderListRequest{}, kHost, PeerRouteResult::Refused, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        Log.Handled.clear();
        PeerRouter<TestCall>& router = row.ToHostSide ? HostSide : ControllerSide;
        EXPECT_EQ(router.Dispatch(row.Message, row.Sender, Call), row.Result);
        EXPECT_EQ(Log.Handled, row.Handled);
    }
    EXPECT_EQ(HostSide.Tally().Counted(PeerRouterTally::Refused), 2u);
    EXPECT_EQ(ControllerSide.Tally().Counted(PeerRouterTally::Refused), 1u);
    EXPECT_TRUE(Log.Lines.contains(QStringLiteral("[PeerRouter.Host] FsDeleted refused from a controller")))
        << Log.Lines.join(QLatin1Char('\n')).toStdString();
}

// A handler that fails costs its message only: nothing is thrown past the router, the failure is
// logged in the "EX" form.
TEST_F(PeerRouterTest, AFailingHandlerIsLoggedNotThrown) {
    EXPECT_EQ(HostSide.Dispatch(MakeFolderRequest{QStringLiteral("C:\\x")}, kController, Call), PeerRouteResult::Failed);
    EXPECT_EQ(Log.Lines, QStringList{QStringLiteral("[PeerRouter.Host] MkDir EX no room")});
    EXPECT_EQ(HostSide.Tally().Counted(PeerRouterTally::Failed), 1u);
}

// A peer that sends the same bad message over and over is counted every time and logged on the
// 1st, 2nd, 4th, 8th... time: a thousand messages, eleven lines.
TEST_F(PeerRouterTest, TurnedAwayMessagesAreCountedAndLoggedSparingly) {
    const PeerDecoded malformed = DecodePeerText(QStringLiteral("|MkDir||"));
    ASSERT_EQ(malformed.Error, PeerDecodeError::Malformed);
    for (int i = 0; i < 1000; ++i)
        HostSide.NoteMalformed(malformed, Call);
    EXPECT_EQ(HostSide.Tally().Counted(PeerRouterTally::Malformed), 1000u);
    ASSERT_EQ(Log.Lines.size(), 10);  // 1, 2, 4, ..., 512
    EXPECT_EQ(Log.Lines.front(), QStringLiteral("[PeerRouter.Host] dropped, MkDir: Path is missing"));
    EXPECT_EQ(Log.Lines.back(), QStringLiteral("[PeerRouter.Host] dropped, MkDir: Path is missing (512 so far)"));
}

// A router declared with an executor of its own runs its handlers there, never on the thread that
// dispatched; the mirror rule is still decided before anything is handed over.
TEST(PeerRouterExecutor, HandlersRunOnTheDeclaredExecutor) {
    Journal log;
    const TestCall call{&log};
    TaskGroup workers;
    std::mutex idsLock;  // guards ids
    std::set<std::thread::id> ids;
    PeerRouter<TestCall> router{"Host", PeerRole::Controller,
                                PeerExecutor{.Name = "the file workers",
                                             .Post = [&workers](std::function<void()> task) {
                                                 workers.Launch([task = std::move(task)](std::stop_token) { task(); });
                                             }}};
    router.on<FolderListRequest>([&](const FolderListRequest& M, const TestCall& C) {
        {
            std::lock_guard lock(idsLock);
            ids.insert(std::this_thread::get_id());
        }
        C.Handled(M.Folder);
    });
    EXPECT_STREQ(router.ExecutorName(), "the file workers");
    EXPECT_EQ(router.Dispatch(FolderListRequest{QStringLiteral("a")}, kController, call), PeerRouteResult::Posted);
    EXPECT_EQ(router.Dispatch(FolderListRequest{QStringLiteral("b")}, kHost, call), PeerRouteResult::Refused);
    EXPECT_EQ(router.Dispatch(FolderListRequest{QStringLiteral("c")}, kController, call), PeerRouteResult::Posted);
    {
        std::unique_lock lock(log.Lock);
        ASSERT_TRUE(log.Changed.wait_for(lock, std::chrono::seconds(10), [&] { return log.Handled.size() == 2; }));
        log.Handled.sort();
        EXPECT_EQ(log.Handled, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }
    workers.StopAndWait();
    EXPECT_FALSE(ids.contains(std::this_thread::get_id()));
}

}  // namespace
