// The signalling link's trace against the local service: the login going out, the service's
// answer, the text keep-alive both ways and the loss each make one line of the day's file, with
// every password, digest, token and relay credential masked; the file is the user's alone, a
// link another user planted under its name is not followed, and a file that cannot be written
// leaves the link working.

#include "server/invitation_senders.h"
#include "server/signalling_traffic_log.h"
#include "tests/server/signalling_hub_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scoped_local_user.h"
#include "tools/localservice/control_value.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool AnyLine(const QStringList& lines, const QString& what, const QString& contains) {
    for (const QString& line : lines) {
        // "dd/MM/yyyy hh:mm:ss.zzz " then the event.
        const QString event = line.mid(24);
        if (event.startsWith(what + QLatin1Char(' ')) && event.contains(contains))
            return true;
    }
    return false;
}

TEST(SignallingTrafficLogName, IsTheLogFolderTheDayAndWebSocketTxt) {
    EXPECT_EQ(SignallingTrafficLog::fileName(QStringLiteral("/var/log/zr/"), QDate(2026, 3, 5)),
              QStringLiteral("/var/log/zr/05_03_2026WebSocket.txt"));
}

class SignallingTrafficLogTest : public SignallingHubTest {
protected:
    QString TracePath() const {
        return SignallingTrafficLog::fileName(Folder.path() + QDir::separator(), QDate(2026, 3, 15));
    }
    // Makes the hub with its link writing the trace to <path>, connects it and waits for its login;
    // Before is the service's journal position before the connection.
    bool LogInTraced(const QString& path) {
        MakeHub();
        Hub->link().setTrafficLog(path);
        Before = Service.journal().lastSequence();
        Hub->StartSocketConnection();
        return AwaitLogin(Before);
    }

    QTemporaryDir Folder;
    uint64_t Before = 0;
};

TEST_F(SignallingTrafficLogTest, TheLoginTheAnswerTheKeepAliveAndTheLossEachMakeALine) {
    const QString path = TracePath();
    ASSERT_TRUE(LogInTraced(path));
    ASSERT_TRUE(PumpUntil([&] { return Dispatched.size() == 1; })) << "the login answer";
    const QString id = Id();
    ASSERT_TRUE(Service.sendText(id, QStringLiteral("ping")));
    ASSERT_TRUE(ServiceReceived(QStringLiteral("pong"), Before));
    ASSERT_TRUE(Service.closeConnection(id, QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    ASSERT_TRUE(PumpUntil([&] { return AnyLine(Lines(path), QStringLiteral("closed, code:"), QStringLiteral("1001")); }))
        << Lines(path).join(QLatin1Char('\n')).toStdString();

    const QStringList lines = Lines(path);
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("open"), QStringLiteral("wss://127.0.0.1:")));
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("out"), MaskedSignallingText(LoginFrameText))) << "the login as sent, masked";
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("in"), MaskedSignallingText(Dispatched.front())));
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("in"), QStringLiteral("ping")));
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("out"), QStringLiteral("pong")));
    // In the order they happened.
    EXPECT_LT(lines.indexOf(QRegularExpression(QStringLiteral(".* open .*"))),
              lines.indexOf(QRegularExpression(QStringLiteral(".* connected$"))));
    EXPECT_LT(lines.indexOf(QRegularExpression(QStringLiteral(".* connected$"))),
              lines.indexOf(QRegularExpression(QStringLiteral(".* out \\{.*login.*"))));
}

TEST_F(SignallingTrafficLogTest, WithoutATraceNoFileIsWrittenAndAnUnwritableOneLeavesTheLinkWorking) {
    ProgramLogCapture log;
    MakeHub();
    Hub->link().setTrafficLog(Folder.filePath(QStringLiteral("no-such-folder/trace.txt")));
    const uint64_t before = Service.journal().lastSequence();
    Hub->StartSocketConnection();
    ASSERT_TRUE(AwaitLogin(before)) << "the link stopped at its trace";
    ASSERT_TRUE(PumpUntil([&] { return log.text().contains(QStringLiteral("[WebSocketLog] cannot write ")); }));
    EXPECT_EQ(log.text().count(QStringLiteral("[WebSocketLog] cannot write ")), 1) << "reported once only";

    // The trace switched off again: the link runs on without it.
    Hub->link().setTrafficLog(QString());
    ASSERT_TRUE(Service.sendText(Id(), QStringLiteral("ping")));
    EXPECT_TRUE(ServiceReceived(QStringLiteral("pong"), before));
    EXPECT_TRUE(QDir(Folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST(MaskedSignallingText, HidesEverySecretOfTheFramesAndKeepsTheRest) {
    const struct {
        const char* what;
        const char* text;
        const char* shown;
    } cases[] = {
        {"login", R"({"msg":"login","control":"9f86d0","id_remote":"123456789","password_remote":"pw","username":"SYSTEM","operator_user":"op","operator_pwd":"opw","token":"t1"})",
         R"({"msg":"login","control":"***","id_remote":"123456789","password_remote":"***","username":"SYSTEM","operator_user":"op","operator_pwd":"***","token":"***"})"},
        {"no password yet", R"({"msg":"login","password_remote":"","operator_pwd":""})", R"({"msg":"login","password_remote":"","operator_pwd":""})"},
        {"updatelogin1", R"({"msg":"updatelogin1","token_user":"t2","allowonlyviewing":"0"})", R"({"msg":"updatelogin1","token_user":"***","allowonlyviewing":"0"})"},
        {"address book", R"({"msg":"addtobook","id_target":"1","password_target":"ab","hashed_password":"0"})",
         R"({"msg":"addtobook","id_target":"1","password_target":"***","hashed_password":"0"})"},
        {"login answer", R"({"msg":"response","type":"login","access_token":"a1","username":"anna","iceservers":[{"url":"turn.example","username":"u1","password":"p1"}]})",
         R"({"msg":"response","type":"login","access_token":"***","username":"anna","iceservers":[{"url":"turn.example","username":"***","password":"***"}]})"},
        {"peer message", R"({"msg":"message","from":"1","to":"2","type":"offer","payload":"{\"sdp\":\"v=0\"}"})",
         R"({"msg":"message","from":"1","to":"2","type":"offer","payload":"{\"sdp\":\"v=0\"}"})"},
        {"invitations", R"({"msg":"message","from":"1","to":"2","type":"session_invite","payload":"{\"code\":\"9A0F\",\"note\":\"hi\"}"})",
         R"({"msg":"message","from":"1","to":"2","type":"session_invite","payload":"{\"code\":\"***\",\"note\":\"hi\"}"})"},
        {"a payload that is no object", R"({"msg":"message","type":"x","payload":"code"})", R"({"msg":"message","type":"x","payload":"code"})"},
        {"bare word", "ping", "ping"},
        {"bare word with a line break", "IDNOTFOUND\r\n", "IDNOTFOUND\\x0d\\x0a"},
        {"a frame that does not read", R"({"msg":"login","password_remote":"pw")", "(a frame that does not read, 37 characters)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskedSignallingText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.what;
}

TEST_F(SignallingTrafficLogTest, TheTraceIsTheUsersAloneAndHoldsNoSecretInClear) {
    const QString path = TracePath();
    ASSERT_TRUE(LogInTraced(path));
    ASSERT_TRUE(PumpUntil([&] { return Dispatched.size() == 1; })) << "the login answer";
    ASSERT_TRUE(PumpUntil([&] { return AnyLine(Lines(path), QStringLiteral("in"), QStringLiteral("iceservers")); }));

    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    const QString trace = QString::fromUtf8(ReadWholeFile(path));
    const InstallationIdentity identity;
    EXPECT_FALSE(trace.contains(identity.password)) << trace.toStdString();
    EXPECT_FALSE(trace.contains(SignallingControlValue(identity.password))) << "the login digest";
    // The relay credentials of the answer: every server's user name and password masked.
    const auto answer = nlohmann::ordered_json::parse(Dispatched.front().toStdString());
    ASSERT_FALSE(answer.at("iceservers").empty());
    int relayServers = 0;
    for (const QString& line : Lines(path)) {
        const QString event = line.mid(24);
        if (!event.startsWith(QStringLiteral("in {")))
            continue;
        const auto frame = nlohmann::ordered_json::parse(event.mid(3).toStdString());
        for (const auto& server : frame.value("iceservers", nlohmann::ordered_json::array())) {
            ++relayServers;
            EXPECT_EQ(server.at("username"), "***");
            EXPECT_EQ(server.at("password"), "***");
        }
    }
    EXPECT_EQ(relayServers, int(answer.at("iceservers").size()));
}

TEST_F(SignallingTrafficLogTest, ALinkAnotherUserPlantedUnderTheTracesNameIsNotFollowed) {
    const ScopedLocalUser attacker("tr");
    if (!attacker.made())
        GTEST_SKIP() << attacker.whyNot().toStdString();
    // The log folder as the issue found it: everybody may write.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder.path()).constData(), 0777), 0);
    const QString victim = Folder.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(WriteWholeFile(victim, "root's own\n"));
    const QString path = SignallingTrafficLog::fileName(Folder.path() + QDir::separator(), QDate(2026, 3, 15));
    const QByteArray target = QFile::encodeName(victim);
    const QByteArray link = QFile::encodeName(path);
    ASSERT_TRUE(attacker.runAs([&] { return ::symlink(target.constData(), link.constData()) == 0; }));

    ProgramLogCapture log;
    ASSERT_TRUE(LogInTraced(path)) << "the link works on without its trace";
    ASSERT_TRUE(PumpUntil([&] { return log.text().contains(QStringLiteral("[WebSocketLog] cannot write ")); }));
    EXPECT_TRUE(log.text().contains(QStringLiteral("is a symbolic link"))) << log.text().toStdString();
    EXPECT_EQ(ReadWholeFile(victim), "root's own\n");
}

// An invitation's code lets its holder in (it carries the password or its digest): neither the
// code this computer sends nor the one it receives shows in the trace.
TEST_F(SignallingTrafficLogTest, NoInvitationCodeSentOrReceivedShowsInTheTrace) {
    const QString path = TracePath();
    ASSERT_TRUE(LogInTraced(path));
    ASSERT_TRUE(PumpUntil([&] { return !Id().isEmpty(); }));
    const QString ownId = Id();
    ScriptedSignallingClient inviter({.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
    ASSERT_TRUE(inviter.open()) << inviter.errorText().toStdString();
    ASSERT_EQ(inviter.login({.password = QStringLiteral("k7P2x9q")}).result, QStringLiteral("authorized"));
    GV_IDRemote = ownId;
    GV_HostPassword = QStringLiteral("pw-1234");

    // Read before sending: the service may journal the frame before the send returns.
    const uint64_t sentAfter = Service.journal().lastSequence();
    ASSERT_TRUE(SendInviteToSession(*Hub, {.tslIdDest = {inviter.id()}, .UnitToInc = CT_TimeUnit::hours, .ValueToInc = 1}));
    ASSERT_TRUE(PumpUntil([&] {
        for (const JournalEntry& entry : Service.journal().entriesFrom(sentAfter + 1))
            if (entry.kind == JournalKind::FrameIn && entry.text.contains(QStringLiteral("session_invite")))
                return true;
        return false;
    }));
    const std::optional<nlohmann::ordered_json> sent = inviter.awaitFrame(QStringLiteral("message"), QStringLiteral("session_invite"));
    ASSERT_TRUE(sent.has_value());
    const auto sentPayload = nlohmann::ordered_json::parse(sent->at("payload").get<std::string>());
    const QString sentCode = QString::fromStdString(sentPayload.at("code").get<std::string>());
    ASSERT_FALSE(sentCode.isEmpty());

    const QString receivedCode = QStringLiteral("5E55104C0DE0F7A1");
    inviter.send(inviter.peerMessage(ownId, QStringLiteral("session_invite"),
                                     QStringLiteral(R"({"code":"%1","note":"hi"})").arg(receivedCode)));
    ASSERT_TRUE(PumpUntil([&] { return AnyLine(Lines(path), QStringLiteral("in"), QStringLiteral("session_invite")); }))
        << Lines(path).join(QLatin1Char('\n')).toStdString();
    GV_IDRemote = QString();
    GV_HostPassword = QString();

    const QString trace = QString::fromUtf8(ReadWholeFile(path));
    EXPECT_FALSE(trace.contains(sentCode)) << trace.toStdString();
    EXPECT_FALSE(trace.contains(receivedCode)) << trace.toStdString();
    EXPECT_TRUE(AnyLine(Lines(path), QStringLiteral("out"), QStringLiteral(R"(\"code\":\"***\")"))) << trace.toStdString();
    EXPECT_TRUE(AnyLine(Lines(path), QStringLiteral("in"), QStringLiteral(R"(\"note\":\"hi\")"))) << "the rest stays";
}

}  // namespace
