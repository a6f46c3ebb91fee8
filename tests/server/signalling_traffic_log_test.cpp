// The signalling link's trace against the local service: the login going out, the service's
// answer, the text keep-alive both ways and the loss each make one line of the day's file; a
// file that cannot be written leaves the link working.

#include "server/signalling_traffic_log.h"
#include "tests/server/signalling_hub_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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
    QTemporaryDir Folder;
};

TEST_F(SignallingTrafficLogTest, TheLoginTheAnswerTheKeepAliveAndTheLossEachMakeALine) {
    const QString path = SignallingTrafficLog::fileName(Folder.path() + QDir::separator(), QDate(2026, 3, 15));
    MakeHub();
    Hub->link().setTrafficLog(path);
    const uint64_t before = Service.journal().lastSequence();
    Hub->StartSocketConnection();
    ASSERT_TRUE(AwaitLogin(before));
    ASSERT_TRUE(PumpUntil([&] { return Dispatched.size() == 1; })) << "the login answer";
    const QString id = Id();
    ASSERT_TRUE(Service.sendText(id, QStringLiteral("ping")));
    ASSERT_TRUE(ServiceReceived(QStringLiteral("pong"), before));
    ASSERT_TRUE(Service.closeConnection(id, QWebSocketProtocol::CloseCodeGoingAway));
    ASSERT_TRUE(PumpUntil([&] { return Hub->disconnected(); }));
    ASSERT_TRUE(PumpUntil([&] { return AnyLine(Lines(path), QStringLiteral("closed, code:"), QStringLiteral("1001")); }))
        << Lines(path).join(QLatin1Char('\n')).toStdString();

    const QStringList lines = Lines(path);
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("open"), QStringLiteral("wss://127.0.0.1:")));
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("out"), LoginFrameText)) << "the login as sent";
    EXPECT_TRUE(AnyLine(lines, QStringLiteral("in"), Dispatched.front()));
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

}  // namespace
