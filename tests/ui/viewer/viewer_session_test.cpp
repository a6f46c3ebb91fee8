// The viewer's session without its window, over a real client on the fake library, on a clock the
// test moves: a send the channel refuses retries until the clock passes its time-out, so each
// case below ends only by the cause it names, never by the time-out.

#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/manual_clock.h"
#include "transport/peer.h"
#include "ui/viewer/viewer_session.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kHost = QStringLiteral("123456789");

class ViewerSessionTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        Session = std::make_unique<ViewerSession>();
        Session->SetHostId(kHost);
        Peer = AddPeer(kHost);
        Peer->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        Session->SetPeer(Peer);
        Rtc->ClearJournal();
    }
    void TearDown() override {
        Session.reset();
        FakeRtcClientFixture::TearDown();
    }
    void AcceptSends(bool Accept) {
        std::lock_guard lock(Rtc->Lock);
        Rtc->AcceptSends = Accept;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        return messages;
    }
    void Post(const char* Event) {
        QByteArray pack(Event);
        ASSERT_TRUE(Session->SendDesktopEvent(pack));
    }

    ManualClock Clock;
    std::unique_ptr<ViewerSession> Session;
    std::shared_ptr<TPeer> Peer;
};

TEST_F(ViewerSessionTest, APeerThatVanishesEndsTheRetryAndTheNextPeerGetsOnlyWhatFollows) {
    AcceptSends(false);
    Post("|Mouse|DBLClick|");
    Post("|Mouse|Wheel|1|2|120|1920|1080|0|0|0");
    EXPECT_FALSE(Session->FlushInput(200ms));  // still retrying: the clock stands

    Session->SetPeer(nullptr);
    EXPECT_TRUE(Session->FlushInput(20s));
    EXPECT_TRUE(Sent().empty());
    QByteArray pack("|Mouse|DBLClick|");
    EXPECT_FALSE(Session->SendDesktopEvent(pack));  // nothing is queued without a peer

    // The host came back: what was given up stays given up, and what is new goes.
    AcceptSends(true);
    Session->SetPeer(Peer);
    Post("|Mouse|Up|L|3|4");
    EXPECT_TRUE(Session->FlushInput(20s));
    EXPECT_EQ(Sent(), std::vector<std::string>{"3|Mouse|Up|L|3|4"});
}

TEST_F(ViewerSessionTest, ASessionClosedWhileItsSendRetriesGoesAtOnceAndSendsNothing) {
    AcceptSends(false);
    Post("|Mouse|DBLClick|");
    Session->RequestHostInfo();
    EXPECT_FALSE(Session->FlushInput(200ms));
    EXPECT_FALSE(Session->FlushRequests(200ms));
    Session.reset();  // would wait for the clock that never moves if closing did not end the retries
    EXPECT_TRUE(Sent().empty());
}

// A request the channel does not take yet waits on the session's executor: the asking thread goes
// on at once (the clock stands, so a wait there would never end), and what is asked later follows
// it once the channel takes it.
TEST_F(ViewerSessionTest, ARequestWaitingForTheChannelHoldsBackOnlyTheRequestsAfterIt) {
    AcceptSends(false);
    Session->RequestHostInfo();
    Session->QueryGUIStatus();
    EXPECT_FALSE(Session->FlushRequests(200ms));
    EXPECT_TRUE(Sent().empty());
    AcceptSends(true);
    ASSERT_TRUE(Session->FlushRequests(20s));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0|RHostInfo|", "0|QGUIS|"}));
}

}  // namespace
