#include "apps/remoteprinter/print_job_delivery.h"

#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
#include "platform/pipe_client.h"
#include "platform/user_account.h"

#include <QStringList>

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(50);

QString CommandLine(const QString& verb) { return PipeJson::write(PipeJson::command(verb)); }

QString TextLine(const QString& verb, std::string_view key, const QString& value) {
    PipeJson::Object message = PipeJson::command(verb);
    PipeJson::setText(message, key, value);
    return PipeJson::write(message);
}

// Counts the main program's RECIVED answers; any other line is not for the printer program.
struct ReceiptCounter {
    QString partial{};
    int receipts = 0;
    bool closed = false;

    void take(const QString& text, bool endOfLine) {
        partial += text;
        if (!endOfLine)
            return;
        const PipeJsonReader line(partial);
        partial.clear();
        if (line.textOr("$.command") == QLatin1String("RECIVED"))
            ++receipts;
    }
};

}  // namespace

QList<qint64> RecordedMainPrograms(const QString& pidIniPath) {
    const IniFile ini(pidIniPath);
    QList<qint64> pids;
    for (const QString& session : ini.ReadSection(QStringLiteral("PIDS"))) {
        bool number = false;
        const qint64 pid = ini.ReadString(QStringLiteral("PIDS"), session, QString()).toLongLong(&number);
        if (number && pid > 0 && !pids.contains(pid))
            pids << pid;
    }
    return pids;
}

PrintDelivery DeliverPrintJob(const QList<qint64>& MainPids, const QString& DocumentPath, PrintDeliveryTimes Times,
                              const DocumentHandOver& HandOver) {
    ReceiptCounter counter;
    // The user of the main program being tried: it need not be this program's nor a session's.
    std::optional<uint32_t> expectedUser;
    PipeClient client(PipeClientOptions{
        .delivery = PipeDelivery::CallingThread,
        .events = {.dataIn = [&counter](const QString& text, bool eol) { counter.take(text, eol); },
                   .disconnected = [&counter] { counter.closed = true; }},
        .servers = PipePeerPolicy(nullptr, [&expectedUser](uint32_t uid) { return expectedUser == uid; })});
    QStringList refused;
    for (const qint64 pid : MainPids) {
        const QString pipeName = QStringLiteral("clientremotepipeipworks%1").arg(pid);
        const std::optional<ProcessCredentials> owner = ReadProcessCredentials(uint32_t(pid));
        if (!owner) {
            refused << pipeName + QStringLiteral(": no such process");
            continue;
        }
        expectedUser = owner->userId;
        if (!client.connect(pipeName, Times.connectWait)) {
            refused << pipeName + QStringLiteral(": ") + client.errorText();
            continue;
        }
        // Anyone may take a name in the abstract namespace: only the recorded process itself will do.
        const std::optional<PipeServerIdentity> server = client.serverIdentity();
        if (server && server->processId == uint64_t(pid) && server->userId == owner->userId)
            break;
        client.disconnect();
        refused << pipeName + QStringLiteral(": served by another process");
    }
    if (!client.isConnected())
        return {.problem = refused.isEmpty() ? QStringLiteral("no main program is recorded")
                                             : QStringLiteral("no main program answers (") + refused.join(QStringLiteral("; ")) + QLatin1Char(')')};

    QString printPath = DocumentPath;
    if (HandOver) {
        QString problem;
        printPath = HandOver(expectedUser.value_or(0), problem);
        if (printPath.isEmpty())
            return {.problem = QStringLiteral("the document cannot go to the main program's user: ") + problem};
    }
    if (!client.sendLine(TextLine(QStringLiteral("WHOIAM"), "clienttype", QStringLiteral("ZRPRINT"))).ok())
        return {.problem = QStringLiteral("the main program's pipe refused the registration"), .reportedPath = printPath};
    const QStringList steps{CommandLine(QStringLiteral("SPOOLERSTART")),
                            TextLine(QStringLiteral("PRINT"), "PATH", printPath),
                            CommandLine(QStringLiteral("SPOOLEREND"))};
    for (const QString& step : steps) {
        const int before = counter.receipts;
        if (!client.sendLine(step).ok())
            return {.problem = QStringLiteral("the main program's pipe refused ") + step, .reportedPath = printPath};
        const auto deadline = std::chrono::steady_clock::now() + Times.receiptWait;
        while (counter.receipts == before && !counter.closed && std::chrono::steady_clock::now() < deadline)
            client.doEvents(kPollStep);
        if (counter.receipts == before)
            return {.problem = QStringLiteral("no RECIVED after ") + step, .reportedPath = printPath};
    }
    return {.delivered = true, .reportedPath = printPath};
}
