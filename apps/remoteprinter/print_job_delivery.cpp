#include "apps/remoteprinter/print_job_delivery.h"

#include "foundation/ini_file.h"
#include "foundation/pipe_json.h"
#include "platform/pipe_client.h"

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

PrintDelivery DeliverPrintJob(const QList<qint64>& MainPids, const QString& DocumentPath, PrintDeliveryTimes Times) {
    ReceiptCounter counter;
    PipeClient client(PipeClientOptions{
        .delivery = PipeDelivery::CallingThread,
        .events = {.dataIn = [&counter](const QString& text, bool eol) { counter.take(text, eol); },
                   .disconnected = [&counter] { counter.closed = true; }}});
    QStringList refused;
    for (const qint64 pid : MainPids) {
        const QString pipeName = QStringLiteral("clientremotepipeipworks%1").arg(pid);
        if (client.connect(pipeName, Times.connectWait))
            break;
        refused << pipeName + QStringLiteral(": ") + client.errorText();
    }
    if (!client.isConnected())
        return {.problem = refused.isEmpty() ? QStringLiteral("no main program is recorded")
                                             : QStringLiteral("no main program answers (") + refused.join(QStringLiteral("; ")) + QLatin1Char(')')};

    if (!client.sendLine(TextLine(QStringLiteral("WHOIAM"), "clienttype", QStringLiteral("ZRPRINT"))).ok())
        return {.problem = QStringLiteral("the main program's pipe refused the registration")};
    const QStringList steps{CommandLine(QStringLiteral("SPOOLERSTART")),
                            TextLine(QStringLiteral("PRINT"), "PATH", DocumentPath),
                            CommandLine(QStringLiteral("SPOOLEREND"))};
    for (const QString& step : steps) {
        const int before = counter.receipts;
        if (!client.sendLine(step).ok())
            return {.problem = QStringLiteral("the main program's pipe refused ") + step};
        const auto deadline = std::chrono::steady_clock::now() + Times.receiptWait;
        while (counter.receipts == before && !counter.closed && std::chrono::steady_clock::now() < deadline)
            client.doEvents(kPollStep);
        if (counter.receipts == before)
            return {.problem = QStringLiteral("no RECIVED after ") + step};
    }
    return {.delivered = true};
}
