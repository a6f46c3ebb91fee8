#include "tests/support/free_relay_port.h"
#include "tests/tools/localservice/local_service_fixture.h"
#include "tests/tools/localservice/service_program.h"
#include "tools/localservice/turn_credentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QUdpSocket>
#include <csignal>

namespace {

using ordered_json = nlohmann::ordered_json;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// What the relay at 127.0.0.1:`port` answers these credentials, asked by the relay's own test
// client. Its output goes through stdbuf so that a client killed at the time limit still shows
// how far it came.
struct AllocationAttempt {
    bool granted = false;
    std::string transcript;
};

AllocationAttempt TryAllocation(quint16 port, const QString& username, const QString& password) {
    const FinishedChild client = RunChildToEnd(
        QStringLiteral("stdbuf"),
        {"-oL", "-eL", "turnutils_uclient", "-v", "-u", username, "-w", password, "-p", QString::number(port), "-n",
         "1", "-m", "1", "-e", "127.0.0.1", "127.0.0.1"},
        {.timeout = std::chrono::seconds(15), .mergeErrors = true});
    return {.granted = client.output.find("Received relay addr") != std::string::npos,
            .transcript = (client.timedOut ? "(ran past 15 s)\n" : "") + client.output};
}

bool Allocates(quint16 port, const QString& username, const QString& password) {
    return TryAllocation(port, username, password).granted;
}

// Running, not ended and waiting to be reaped.
bool ProcessRuns(int pid) {
    if (pid <= 0)
        return false;
    const QByteArray stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName > 0 && stat.size() > afterName + 2 && stat[afterName + 2] != 'Z';
}

class CoturnSupervisorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RelayPort = FreeRelayPort();
        ASSERT_NE(RelayPort, 0);
        Server = std::make_unique<ServiceProgram>(
            QStringList{"--listen", "127.0.0.1:0", "--data", Data(), "--name", "127.0.0.1", "--relay",
                        QStringLiteral("127.0.0.1:%1").arg(RelayPort)},
            ServiceProgram::Hooks::Off);
        ASSERT_NE(Server->port(), 0);
        ASSERT_TRUE(WaitUntil([&] { return ProcessRuns(RelayPid()); }, 10s)) << "no relay running";
    }

    QString Data() const { return Root.filePath("data"); }
    QString RelayLog() const { return QString::fromUtf8(FileBytes(QDir(Data()).filePath("turnserver.log")).right(4000)); }

    // The first allocation of a relay just started: it may still be coming up on a loaded machine.
    void ExpectGranted(const QString& username, const QString& password) {
        AllocationAttempt last;
        const bool granted = WaitUntil([&] { return (last = TryAllocation(RelayPort, username, password)).granted; }, 40s);
        EXPECT_TRUE(granted) << "client:\n" << last.transcript << "\nrelay log:\n" << RelayLog().toStdString();
    }
    int RelayPid() const { return FileBytes(QDir(Data()).filePath("turnserver.pid")).toInt(); }

    // The relay entry of a login answer.
    ordered_json LoginRelayEntry() {
        ScriptedSignallingClient installation(
            {.url = QUrl(QStringLiteral("wss://127.0.0.1:%1/socket/websocket").arg(Server->port())),
             .caFilePath = QDir(Data()).filePath("ca.pem")});
        EXPECT_TRUE(installation.open());
        const LoginAnswer answer = installation.login({});
        EXPECT_EQ(answer.result, "authorized");
        Id = answer.idRemote;
        const ordered_json servers = answer.frame.value("iceservers", ordered_json::array());
        return servers.is_array() && !servers.empty() ? servers[0] : ordered_json::object();
    }

    QTemporaryDir Root;
    quint16 RelayPort = 0;
    std::unique_ptr<ServiceProgram> Server;
    QString Id;
};

TEST_F(CoturnSupervisorTest, InstallationsGetTimeLimitedCredentialsTheRelayHonours) {
    const ordered_json relay = LoginRelayEntry();
    EXPECT_EQ(relay.value("url", ""), "127.0.0.1");
    EXPECT_EQ(relay.value("tipo", ""), "turn");
    EXPECT_EQ(relay.value("port", ""), std::to_string(RelayPort));
    const QString username = QString::fromStdString(relay.value("username", ""));
    const QString password = QString::fromStdString(relay.value("password", ""));
    const QStringList parts = username.split(u':');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1], Id);
    const qint64 expiry = parts[0].toLongLong();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_GT(expiry, now + 3600);
    EXPECT_LE(expiry, now + 24 * 3600 + 60);

    ExpectGranted(username, password);
    EXPECT_FALSE(Allocates(RelayPort, username, password + "x"));
    const QByteArray secret = FileBytes(QDir(Data()).filePath("relay-secret"));
    const TurnCredentials expired = MakeTurnCredentials(secret, Id, QDateTime::currentDateTime().addSecs(-60));
    EXPECT_FALSE(Allocates(RelayPort, expired.username, expired.password)) << "credentials run out";

    for (const char* secretFile : {"relay-secret", "turnserver.conf"})
        EXPECT_EQ(QFileInfo(QDir(Data()).filePath(secretFile)).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  0)
            << secretFile;
}

TEST_F(CoturnSupervisorTest, TheRelayIsStartedAgainAndEndsWithTheServer) {
    const int first = RelayPid();
    ::kill(first, SIGKILL);  // a child of the server this test started
    ASSERT_TRUE(WaitUntil([&] { return RelayPid() != first && ProcessRuns(RelayPid()); }, 15s));
    const ordered_json relay = LoginRelayEntry();
    ExpectGranted(QString::fromStdString(relay.value("username", "")), QString::fromStdString(relay.value("password", "")));

    const int second = RelayPid();
    Server->kill();
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(second); }, 10s)) << "the relay outlived its server";
}

TEST(CoturnSupervisorStart, ARelayPortTakenForTcpOrUdpStopsTheServerWithTheReason) {
    for (const bool holdTcp : {true, false}) {
        SCOPED_TRACE(holdTcp ? "TCP taken" : "UDP taken");
        const quint16 port = FreeRelayPort();
        ASSERT_NE(port, 0);
        QTcpServer tcpHolder;
        QUdpSocket udpHolder;
        ASSERT_TRUE(holdTcp ? tcpHolder.listen(QHostAddress::LocalHost, port) : udpHolder.bind(QHostAddress::LocalHost, port));
        QTemporaryDir root;
        const FinishedChild server = RunChildToEnd(
            (qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexLocalService")).toStdString().c_str(),
            {"--listen", "127.0.0.1:0", "--data", root.filePath("data"), "--name", "127.0.0.1", "--relay",
             QStringLiteral("127.0.0.1:%1").arg(port)},
            {.timeout = std::chrono::seconds(30)});
        EXPECT_EQ(server.exitCode, 1);
        EXPECT_NE(server.errors.find(QStringLiteral("port 127.0.0.1:%1 is in use (%2)").arg(port).arg(holdTcp ? "TCP" : "UDP").toStdString()),
                  std::string::npos)
            << server.errors;
        EXPECT_FALSE(QFile::exists(root.filePath("data/turnserver.pid"))) << "no relay started";
    }
}

}  // namespace
