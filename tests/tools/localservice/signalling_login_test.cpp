#include "tests/tools/localservice/local_service_fixture.h"
#include "tools/localservice/control_value.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using ordered_json = nlohmann::ordered_json;

const QRegularExpression NineDigits(QStringLiteral("^[1-9][0-9]{8}$"));

class SignallingLoginTest : public LocalServiceTest {};

TEST_F(SignallingLoginTest, TwoInstallationsGetDistinctIdentifiersAndGuids) {
    auto first = LoggedIn();
    auto second = LoggedIn();
    EXPECT_TRUE(NineDigits.match(first->id()).hasMatch()) << first->id().toStdString();
    EXPECT_TRUE(NineDigits.match(second->id()).hasMatch()) << second->id().toStdString();
    EXPECT_NE(first->id(), second->id());
    const auto one = Service.computer(first->id());
    const auto two = Service.computer(second->id());
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->guid, two->guid);
    EXPECT_FALSE(one->guid.isEmpty());
    EXPECT_EQ(one->password, QStringLiteral("secret-1234"));
    EXPECT_TRUE(one->online);
}

TEST_F(SignallingLoginTest, TheAnswerCarriesWhatTheClientReads) {
    auto client = Client();
    ASSERT_TRUE(client->open());
    const LoginAnswer answer = client->login({});
    const ordered_json& frame = answer.frame;
    std::vector<std::string> keys;
    for (const auto& item : frame.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"msg", "type", "result", "id_remote", "guid_remote", "your_ip",
                                              "addressbooks", "iceservers", "info_version"}));
    EXPECT_EQ(frame["msg"], "response");
    EXPECT_EQ(frame["your_ip"], "127.0.0.1");
    ASSERT_EQ(frame["iceservers"].size(), 1u);
    EXPECT_TRUE(frame["iceservers"][0].contains("password"));
    EXPECT_FALSE(frame["iceservers"][0].contains("cr_password"));
    ASSERT_EQ(frame["info_version"].size(), 1u);
    EXPECT_EQ(frame["info_version"][0]["priority"], "0");
}

TEST_F(SignallingLoginTest, IdentityRules) {
    auto first = Client();
    ASSERT_TRUE(first->open());
    const LoginAnswer assigned = first->login({.remoteGuid = QStringLiteral("{OWN-GUID}")});
    ASSERT_EQ(assigned.result, QStringLiteral("authorized"));

    struct Case {
        const char* name;
        InstallationIdentity identity;
        bool keepsId;
    };
    const Case cases[] = {
        {"known ID with its own GUID is kept", {.idRemote = assigned.idRemote, .remoteGuid = assigned.guidRemote}, true},
        {"known ID with another GUID gets a new ID", {.idRemote = assigned.idRemote, .remoteGuid = "{OTHER}"}, false},
        {"known ID without a GUID gets a new ID", {.idRemote = assigned.idRemote}, false},
    };
    for (const Case& identityCase : cases) {
        auto client = Client();
        ASSERT_TRUE(client->open());
        const LoginAnswer answer = client->login(identityCase.identity);
        ASSERT_EQ(answer.result, QStringLiteral("authorized")) << identityCase.name;
        EXPECT_EQ(answer.idRemote == assigned.idRemote, identityCase.keepsId) << identityCase.name;
        if (!identityCase.keepsId) {
            EXPECT_NE(answer.guidRemote, assigned.guidRemote) << identityCase.name;
        }
    }

    auto unknown = Client();
    ASSERT_TRUE(unknown->open());
    const LoginAnswer accepted = unknown->login({.idRemote = "555444333", .remoteGuid = "{MINE}"});
    EXPECT_EQ(accepted.idRemote, QStringLiteral("555444333"));
    EXPECT_EQ(accepted.guidRemote, QStringLiteral("{MINE}"));
    auto malformedId = Client();
    ASSERT_TRUE(malformedId->open());
    EXPECT_TRUE(NineDigits.match(malformedId->login({.idRemote = "12ab"}).idRemote).hasMatch());
}

TEST_F(SignallingLoginTest, TheNewestLoginOfAnIdentifierTakesItsRoute) {
    auto older = LoggedIn();
    const auto guid = Service.computer(older->id())->guid;
    auto newer = Client();
    ASSERT_TRUE(newer->open());
    ASSERT_EQ(newer->login({.idRemote = older->id(), .remoteGuid = guid}).idRemote, older->id());
    ASSERT_TRUE(Service.sendText(older->id(), QStringLiteral("{\"cmd\":\"update\"}")));
    EXPECT_TRUE(newer->awaitExactly(QStringLiteral("{\"cmd\":\"update\"}")));
    EXPECT_FALSE(older->anyTextWithin(100ms));
    older->close();
    older->awaitClosed();
    ASSERT_TRUE(Service.sendText(newer->id(), QStringLiteral("IDNOTFOUND")));  // the old one's end leaves the route
    EXPECT_TRUE(newer->awaitExactly(QStringLiteral("IDNOTFOUND")));
}

TEST_F(SignallingLoginTest, AWrongControlIsRefused) {
    auto client = Client();
    ASSERT_TRUE(client->open());
    const QString upperCase = SignallingControlValue(QStringLiteral("secret-1234")).toUpper();
    for (const QString& control : {QStringLiteral("0000"), upperCase, SignallingControlValue(QStringLiteral("other"))}) {
        const LoginAnswer answer = client->login({}, control);
        EXPECT_EQ(answer.result, QStringLiteral("refused")) << control.toStdString();
        EXPECT_TRUE(answer.idRemote.isEmpty());
    }
    EXPECT_TRUE(Service.computers().empty());
    EXPECT_TRUE(client->isOpen());
}

TEST_F(SignallingLoginTest, OnlyTheCaFileMakesTheServiceTrusted) {
    ScriptedSignallingClient systemStoreOnly({.url = Service.signallingUrl()});
    EXPECT_FALSE(systemStoreOnly.open());
    EXPECT_FALSE(systemStoreOnly.errorText().isEmpty());

    const CurlAnswer withoutCa = Curl({Service.apiUrl("/").toString()});
    EXPECT_EQ(withoutCa.status, 0) << withoutCa.error.toStdString();
    const CurlAnswer withCa = Curl({"--cacert", Service.caFilePath(), Service.apiUrl("/").toString()});
    EXPECT_EQ(withCa.status, 200) << withCa.error.toStdString();
    const CurlAnswer byName = Curl({"--cacert", Service.caFilePath(),
                                    QStringLiteral("https://localhost:%1/").arg(Service.port())});
    EXPECT_EQ(byName.status, 200) << byName.error.toStdString();
}

// What OpenSSL's own client reports when it offers only `version` (low security levels allowed,
// so that a refusal is the service's, not the client's).
QString OpenSslHandshake(quint16 port, const QString& version) {
    const FinishedChild client =
        RunChildToEnd(QStringLiteral("openssl"),
                      {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), version, "-cipher", "DEFAULT:@SECLEVEL=0"},
                      {.timeout = std::chrono::seconds(15), .mergeErrors = true});
    return QString::fromStdString(client.output);
}

TEST_F(SignallingLoginTest, OnlyTlsOnePointTwoAndThreeAreAccepted) {
    EXPECT_TRUE(OpenSslHandshake(Service.port(), "-tls1_1").contains("alert protocol version"));
    for (const char* version : {"-tls1_2", "-tls1_3"}) {
        const QString output = OpenSslHandshake(Service.port(), version);
        EXPECT_FALSE(output.contains("alert")) << version;
        EXPECT_TRUE(output.contains("Cipher is")) << version;
    }
}

TEST_F(SignallingLoginTest, MalformedFramesAreJournaledAndTheServiceKeepsAnswering) {
    auto client = Client();
    ASSERT_TRUE(client->open());
    // Just under what a connection may send before its login (a longer frame ends it).
    const QString hugeObject = QStringLiteral("{\"msg\":\"login\",\"x\":\"") +
                               QString(SignallingServer::kMaxLoginFrameBytes - 100, u'a') + "\"}";
    const QString deep = QString(10000, u'[') + QString(10000, u']');
    const QStringList hostile = {
        "not json", "{", "[]", "42", "{\"msg\":5}", "{\"no_msg\":\"login\"}", "{\"msg\":\"message\"}",
        "{\"msg\":\"login\",\"control\":1,\"id_remote\":\"\",\"password_remote\":\"p\"}",
        "{\"msg\":\"login\",\"id_remote\":\"\",\"password_remote\":\"p\"}",
        "{\"msg\":\"login\",\"control\":\"c\",\"id_remote\":[],\"password_remote\":\"p\"}", deep, hugeObject,
        "{\"msg\":\"\xff\"}"};
    for (const QString& frame : hostile)
        client->send(frame);
    const auto lastDrop = Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.kind == JournalKind::Dropped && entry.text.startsWith("{\"msg\":\"\xff"); },
        kSignallingWait);
    EXPECT_TRUE(lastDrop);
    const auto dropped = Service.journal().entriesFrom();
    EXPECT_EQ(std::count_if(dropped.begin(), dropped.end(),
                            [](const JournalEntry& entry) { return entry.kind == JournalKind::Dropped; }),
              hostile.size());
    EXPECT_TRUE(client->isOpen());
    EXPECT_EQ(client->login({}).result, QStringLiteral("authorized"));
    EXPECT_EQ(client->awaitFrame("response", {}, 100ms), std::nullopt) << "no frame answered a malformed one";
}

TEST_F(SignallingLoginTest, NothingButPongIsReadBeforeLogin) {
    auto client = Client();
    ASSERT_TRUE(client->open());
    client->send(QStringLiteral("pong"));
    client->send(QStringLiteral("{\"msg\":\"updatelogin1\"}"));
    EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("updatelogin1")));
    const auto drops = Service.journal().entriesFrom();
    EXPECT_EQ(std::count_if(drops.begin(), drops.end(), [](const auto& e) { return e.kind == JournalKind::Dropped; }), 1);
}

TEST_F(SignallingLoginTest, BentLoginAnswers) {
    Service.setLoginBehaviour({.refuse = true});
    auto refused = Client();
    ASSERT_TRUE(refused->open());
    EXPECT_EQ(refused->login({}).result, QStringLiteral("refused"));

    Service.setLoginBehaviour({.omitIdRemote = true, .priority = QStringLiteral("2")});
    auto bare = Client();
    ASSERT_TRUE(bare->open());
    const LoginAnswer answer = bare->login({});
    EXPECT_EQ(answer.result, QStringLiteral("authorized"));
    EXPECT_FALSE(answer.frame.contains("id_remote"));
    EXPECT_EQ(answer.frame["info_version"][0]["priority"], "2");

    Service.setLoginBehaviour({});
    Service.setYourIp(QStringLiteral("777888999"), QStringLiteral("203.0.113.9"));
    auto chosen = Client();
    ASSERT_TRUE(chosen->open());
    EXPECT_EQ(chosen->login({.idRemote = "777888999"}).frame["your_ip"], "203.0.113.9");
}

TEST_F(SignallingLoginTest, InjectedTextsPingsAndCloseCodes) {
    auto client = LoggedIn();
    for (const QString& text : {QStringLiteral("ping"), QStringLiteral("IDNOTFOUND"), QStringLiteral("{\"cmd\":\"disconnect\"}")})
        ASSERT_TRUE(Service.sendText(client->id(), text));
    EXPECT_TRUE(AwaitJournal(JournalKind::FrameIn, QStringLiteral("pong"))) << "the scripted client answers ping";
    EXPECT_TRUE(client->awaitExactly(QStringLiteral("IDNOTFOUND")));
    EXPECT_TRUE(client->awaitExactly(QStringLiteral("{\"cmd\":\"disconnect\"}")));
    EXPECT_FALSE(Service.sendText(QStringLiteral("123123123"), QStringLiteral("ping")));

    Service.setPingInterval(50ms);
    const uint64_t before = Service.journal().lastSequence();
    EXPECT_TRUE(Service.journal().waitFor([](const auto& e) { return e.text == "pong"; }, kSignallingWait, before));
    Service.setPingInterval({});

    ASSERT_TRUE(Service.closeConnection(client->id(), QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_EQ(client->awaitClosed(), int(QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_FALSE(Service.computer(client->id())->online);
}

TEST_F(SignallingLoginTest, ResetForgetsEverything) {
    auto client = LoggedIn();
    Service.reset();
    EXPECT_TRUE(Service.computers().empty());
    EXPECT_EQ(Service.journal().entriesFrom().size(), 0u);
    EXPECT_TRUE(client->awaitClosed());
}

}  // namespace

namespace {

// Random damage to the frames an installation sends: each is journaled, answered or dropped, and
// the service keeps its connections and its answers.
TEST_F(SignallingLoginTest, SurvivesMutatedFrames) {
    auto client = LoggedIn();
    auto other = LoggedIn();
    Service.grant(client->id(), other->id());
    const QStringList seeds = {ScriptedSignallingClient::loginFrame({.password = "p"}, SignallingControlValue("p")),
                               client->peerMessage(other->id(), "init"),
                               client->peerMessage(other->id(), "candidate", R"({"label":0,"id":"0","candidate":"c"})")};
    QRandomGenerator random(1212);
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        QString text = seeds[round % seeds.size()];
        for (int edit = random.bounded(1, 4); edit > 0; --edit) {
            const int at = random.bounded(int(text.size()) + 1);
            switch (random.bounded(3)) {
            case 0: text.insert(at, QChar(char16_t(random.bounded(32, 127)))); break;
            case 1: if (at < text.size()) text[at] = QChar(char16_t(random.bounded(32, 127))); break;
            default: text.truncate(at);
            }
        }
        client->send(text);
    }
    client->send(QStringLiteral("pong"));
    EXPECT_TRUE(Service.journal().waitFor([](const auto& entry) { return entry.text == "pong"; }, kSignallingWait));
    EXPECT_TRUE(client->isOpen());
    EXPECT_TRUE(other->isOpen());
    auto late = Client();
    ASSERT_TRUE(late->open());
    EXPECT_EQ(late->login({}).result, QStringLiteral("authorized"));
}

}  // namespace

namespace {

TEST_F(SignallingLoginTest, AccountAndDisplayFramesSpeakOnlyForTheSender) {
    auto client = LoggedIn();
    auto other = LoggedIn();
    const auto frame = [&](const char* msg, const QString& id, const QString& password, const QString& control) {
        return QString::fromStdString(ordered_json{{"msg", msg}, {"control", control.toStdString()},
                                                   {"id_remote", id.toStdString()},
                                                   {"password_remote", password.toStdString()},
                                                   {"remote_guid", ""}, {"screen_width", "1920"},
                                                   {"computer_descr", "new description"}}
                                          .dump());
    };
    const QString newPassword = QStringLiteral("changed-99");
    client->send(frame("updatelogin1", client->id(), newPassword, SignallingControlValue(newPassword)));
    const auto answer = client->awaitFrame("response", "updatelogin");
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["your_ip"], "127.0.0.1");
    EXPECT_EQ(Service.computer(client->id())->password, newPassword);

    for (const char* msg : {"updatelogin1", "updatedisplaysettings"}) {
        client->send(frame(msg, other->id(), newPassword, SignallingControlValue(newPassword)));
        EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, other->id())) << msg;
        client->send(frame(msg, client->id(), "stolen", SignallingControlValue(newPassword)));
        EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("stolen"))) << msg;
        Service.journal().clear();
    }
    EXPECT_EQ(Service.computer(client->id())->password, newPassword);
    EXPECT_EQ(client->anyTextWithin(100ms), std::nullopt);
}

}  // namespace
