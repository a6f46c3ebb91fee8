// The chat service on its own, over the host's real client of a component pair: texts leave in the
// order they were given, one at a time, and nothing leaves once the service is closed.
#include "desktopcontrol/chat/chat_service.h"

#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"

#include <thread>

namespace {

class Chat : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        Binding.BindClient(Host.Client, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
        Rtc->ClearJournal();
    }
    void TearDown() override {
        Service.reset();
        SessionComponentPair::TearDown();
    }
    void LibraryAccepts(bool accept) {
        std::lock_guard lock(Rtc->Lock);
        Rtc->AcceptSends = accept;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        return messages;
    }
    // The library's send calls, taken or refused.
    std::vector<std::string> Attempts() {
        std::vector<std::string> calls = Rtc->Calls("rtc_send_data");
        for (const std::string& call : Rtc->Calls("rtc_send_dataByte"))
            calls.push_back(call);
        return calls;
    }
    bool SentAtLeast(size_t count) {
        return PollUntil([&] { return Sent().size() >= count; },
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(10));
    }
    const QString To = QString::fromLatin1(kControllerId);
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::unique_ptr<ChatService> Service = std::make_unique<ChatService>(SessionParts{Log, Events, Binding});
};

TEST_F(Chat, TextsLeaveOneAfterTheOtherInTheOrderGiven) {
    Service->Send(To, QString());
    Service->Send(QString(), QStringLiteral("lost"));
    const QStringList texts{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("tre \u00e8")};
    for (const QString& text : texts)
        Service->Send(To, text);
    ASSERT_TRUE(SentAtLeast(3));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5one", "5two", "5tre \xC3\xA8"}));
}

// A text the channel will not take holds the ones behind it; closing lets the one under way end
// and drops the rest, and a text given afterwards is never sent.
TEST_F(Chat, ClosingDropsTheTextsWaitingBehindABusyChannel) {
    LibraryAccepts(false);
    Service->Send(To, QStringLiteral("stuck"));
    Service->Send(To, QStringLiteral("waiting"));
    ASSERT_TRUE(PollUntil([&] { return !Attempts().empty(); },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(10)));
    Service->Close();  // waits for "stuck" to reach its time-out
    LibraryAccepts(true);
    Service->Send(To, QStringLiteral("late"));
    Service.reset();
    EXPECT_TRUE(Sent().empty());
    // Every attempt was the stuck text's (its tag and five bytes), none the waiting one's.
    for (const std::string& attempt : Attempts())
        EXPECT_NE(attempt.find("size=6"), std::string::npos) << attempt;
}

TEST_F(Chat, NothingLeavesWithoutABoundClient) {
    Binding.BindClient(nullptr, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
    Service->Send(To, QStringLiteral("nowhere"));
    Service.reset();  // waits for anything posted
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
