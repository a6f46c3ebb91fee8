#include "tests/support/manual_clock.h"
#include "tests/tools/localservice/local_service_fixture.h"

namespace {

using ordered_json = nlohmann::ordered_json;

class SignallingRelayTest : public LocalServiceTest {
protected:
    void SetUp() override {
        LocalServiceTest::SetUp();
        Controller = LoggedIn();
        Host = LoggedIn();
    }

    // What where-is-host does for the controller, without the web API.
    void GrantControllerToHost() { Service.grant(Controller->id(), Host->id()); }

    // A message that reaches its receiver arrives as the very text that was sent.
    void ExpectRelayed(ScriptedSignallingClient& from, ScriptedSignallingClient& to, const QString& type,
                       const QString& payload = {}) {
        const QString text = from.peerMessage(to.id(), type, payload);
        from.send(text);
        EXPECT_EQ(to.awaitExactly(text), text) << type.toStdString();
    }

    void ExpectDropped(ScriptedSignallingClient& from, const QString& text, const QString& why) {
        from.send(text);
        const auto dropped = Service.journal().waitFor(
            [&](const JournalEntry& entry) { return entry.kind == JournalKind::Dropped && entry.text == text; }, kSignallingWait);
        ASSERT_TRUE(dropped) << text.toStdString();
        EXPECT_EQ(dropped->note, why);
    }

    std::unique_ptr<ScriptedSignallingClient> Controller;
    std::unique_ptr<ScriptedSignallingClient> Host;
};

TEST_F(SignallingRelayTest, InitNeedsAGrantAndArrivesByteIdentical) {
    ExpectDropped(*Controller, Controller->peerMessage(Host->id(), "init"), "no grant for init");
    GrantControllerToHost();
    ExpectDropped(*Host, Host->peerMessage(Controller->id(), "init"), "no grant for init");
    // Spacing, key order and escapes the service never writes itself: forwarded untouched.
    const QString handWritten = QStringLiteral("{ \"msg\":\"message\",\"type\":\"init\",\"to\":\"%1\",\"from\":\"%2\","
                                               "\"payload\":\"\",\"x\":\"\\u00e9\\/\u00e9\" }")
                                    .arg(Host->id(), Controller->id());
    Controller->send(handWritten);
    EXPECT_EQ(Host->awaitExactly(handWritten), handWritten);
}

// A controller's viewer sends "init" again to resume: within the host's run the grant carries it;
// once the host was restarted (logged in again, here with a new password) the controller must prove
// the password afresh.
TEST_F(SignallingRelayTest, AHostsNewRunEndsTheGrantsTowardsIt) {
    GrantControllerToHost();
    ExpectRelayed(*Controller, *Host, "init");
    ExpectRelayed(*Controller, *Host, "init");  // the resume within the same run

    const QString hostId = Host->id();
    const QString hostGuid = Service.computer(hostId)->guid;
    Host->close();
    ASSERT_TRUE(Host->awaitClosed());
    Host = Client();
    ASSERT_TRUE(Host->open());
    ASSERT_EQ(Host->login({.idRemote = hostId, .password = QStringLiteral("new-secret-5678"), .remoteGuid = hostGuid})
                  .idRemote,
              hostId);

    ExpectDropped(*Controller, Controller->peerMessage(hostId, "init"), "no grant for init");
    GrantControllerToHost();  // where-is-host with the new password
    ExpectRelayed(*Controller, *Host, "init");
}

TEST_F(SignallingRelayTest, InitToAnOfflineHostAnswersExactlyIdNotFound) {
    GrantControllerToHost();
    const QString hostId = Host->id();
    Host->close();
    ASSERT_TRUE(Host->awaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return !Service.computer(hostId)->online; }));
    Controller->send(Controller->peerMessage(hostId, "init"));
    EXPECT_EQ(Controller->awaitExactly("IDNOTFOUND"), "IDNOTFOUND");
    Controller->send(Controller->peerMessage(hostId, "offer"));
    EXPECT_EQ(Controller->anyTextWithin(150ms), std::nullopt) << "only init is answered IDNOTFOUND";
}

TEST_F(SignallingRelayTest, OffersAnswersAndCandidatesPassBothWays) {
    GrantControllerToHost();
    ExpectRelayed(*Controller, *Host, "init");
    ExpectRelayed(*Host, *Controller, "offer", R"({"type":"offer","sdp":"v=0\r\n"})");
    ExpectRelayed(*Controller, *Host, "answer", R"({"type":"answer","sdp":"v=0\r\n"})");
    const QString candidate = R"({"label":0,"id":"0","candidate":"candidate:1 1 UDP 1 127.0.0.1 5000 typ host"})";
    ExpectRelayed(*Host, *Controller, "candidate", candidate);
    ExpectRelayed(*Controller, *Host, "candidate", candidate);
    ExpectRelayed(*Host, *Controller, "notallowed");
    ExpectRelayed(*Host, *Controller, "conerr");
    ExpectRelayed(*Controller, *Host, "some_future_type");
}

TEST_F(SignallingRelayTest, SetUpMessagesNeedAGrant) {
    for (const char* type : {"offer", "answer", "candidate", "notallowed", "conerr", "some_future_type"})
        ExpectDropped(*Host, Host->peerMessage(Controller->id(), type), "no grant between the pair");
    for (const char* type : {"invite", "session_invite", "wol", "wolok"})
        ExpectRelayed(*Host, *Controller, type);
}

TEST_F(SignallingRelayTest, NoClientSpeaksForAnother) {
    GrantControllerToHost();
    ordered_json forged = ordered_json::parse(Host->peerMessage(Host->id(), "init").toStdString());
    forged["from"] = Controller->id().toStdString();
    ExpectDropped(*Host, QString::fromStdString(forged.dump()), "\"from\" is not the sender");
    EXPECT_EQ(Host->anyTextWithin(100ms), std::nullopt);
}

TEST_F(SignallingRelayTest, MalformedMessagesAreDroppedAndTheLinkStays) {
    GrantControllerToHost();
    const QString to = Host->id();
    const QStringList malformed = {
        "{\"msg\":\"message\",\"from\":\"" + Controller->id() + "\",\"type\":\"init\"}",
        "{\"msg\":\"message\",\"from\":\"" + Controller->id() + "\",\"to\":" + to + ",\"type\":\"init\"}",
        "{\"msg\":\"message\",\"from\":null,\"to\":\"" + to + "\",\"type\":\"init\"}",
        "{\"msg\":\"message\",\"from\":\"" + Controller->id() + "\",\"to\":\"" + to + "\",\"type\":[\"init\"]}",
    };
    for (const QString& text : malformed)
        ExpectDropped(*Controller, text, "message without \"from\", \"to\" or \"type\" text");
    ExpectRelayed(*Controller, *Host, "init");
}

TEST_F(SignallingRelayTest, OneMebibyteFramesArriveWhole) {
    GrantControllerToHost();
    const QString sdp = QString(1 << 20, u'x');
    ExpectRelayed(*Host, *Controller, "offer", "{\"type\":\"offer\",\"sdp\":\"" + sdp + "\"}");
    ExpectRelayed(*Controller, *Host, "answer", "{\"type\":\"answer\",\"sdp\":\"" + sdp + "\"}");
}

TEST_F(SignallingRelayTest, FramesOverTheLimitEndOnlyTheirConnection) {
    const QString tooLong = QString(SignallingServer::kMaxFrameBytes + 1, u'x');
    Host->send(tooLong);
    EXPECT_TRUE(Host->awaitClosed(30s));  // 8 MiB to mask and unmask: slow in a sanitizer build
    GrantControllerToHost();
    Controller->send(Controller->peerMessage(Host->id(), "init"));
    EXPECT_EQ(Controller->awaitExactly("IDNOTFOUND"), "IDNOTFOUND") << "the service runs on";
}

TEST_F(SignallingRelayTest, GrantsLapseWhenThePairFallsSilent) {
    ManualClock clock;
    GrantControllerToHost();
    clock.advance(9min);
    ExpectRelayed(*Controller, *Host, "init");
    clock.advance(9min);  // the init refreshed the grant
    ExpectRelayed(*Host, *Controller, "offer");
    clock.advance(10min + 1s);
    ExpectDropped(*Controller, Controller->peerMessage(Host->id(), "init"), "no grant for init");
    ExpectDropped(*Host, Host->peerMessage(Controller->id(), "candidate"), "no grant between the pair");
}

TEST_F(SignallingRelayTest, AddressBookFrames) {
    const auto hostGuid = Service.computer(Host->id())->guid;
    const auto add = [&](const QString& password, const QString& hashed) {
        return QString::fromStdString(ordered_json{{"msg", "addtobook"}, {"id_remote", Controller->id().toStdString()},
                                                   {"id_target", Host->id().toStdString()},
                                                   {"password_target", password.toStdString()},
                                                   {"hashed_password", hashed.toStdString()}}
                                          .dump());
    };
    Controller->send(add("wrong", "0"));
    const auto refused = Controller->awaitFrame("notification", "addtobook");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["error"], "HNOTF");

    Controller->send(add("secret-1234", "0"));
    const auto added = Controller->awaitFrame("notification", "addtobook");
    ASSERT_TRUE(added);
    EXPECT_EQ((*added)["result"], "ok");
    EXPECT_EQ((*added)["id_remote"], Host->id().toStdString());
    const auto inBook = Host->awaitFrame("notification", "hostinbook");
    ASSERT_TRUE(inBook);
    EXPECT_EQ((*inBook)["from"], Controller->id().toStdString());

    auto again = Client();
    ASSERT_TRUE(again->open());
    const LoginAnswer relogin = again->login({.idRemote = Host->id(), .remoteGuid = hostGuid});
    ASSERT_EQ(relogin.frame["addressbooks"].size(), 1u);
    EXPECT_EQ(relogin.frame["addressbooks"][0]["id"], Controller->id().toStdString());

    again->send(QString::fromStdString(ordered_json{{"msg", "remfrombook"}, {"id_remote", Host->id().toStdString()},
                                                    {"id_computer", hostGuid.toStdString()},
                                                    {"id_license", Controller->id().toStdString()}}
                                           .dump()));
    const auto removed = again->awaitFrame("notification", "remfrombook");
    ASSERT_TRUE(removed);
    EXPECT_EQ((*removed)["from"], Controller->id().toStdString());
}

class StrictRelayTest : public LocalServiceTest {
protected:
    StrictRelayTest() : LocalServiceTest({.strictPublicAddress = true}) {}
};

TEST_F(StrictRelayTest, ThePublicAddressMustBeTheObservedOne) {
    auto controller = LoggedIn();
    auto host = LoggedIn();
    Service.grant(controller->id(), host->id());
    ordered_json lying = ordered_json::parse(controller->peerMessage(host->id(), "init").toStdString());
    lying["ipaddress_public"] = "198.51.100.7";
    const QString text = QString::fromStdString(lying.dump());
    controller->send(text);
    EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("198.51.100.7")));
    const QString honest = controller->peerMessage(host->id(), "init");
    controller->send(honest);
    EXPECT_EQ(host->awaitExactly(honest), honest);
}

}  // namespace
