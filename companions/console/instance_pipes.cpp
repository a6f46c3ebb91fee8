#include "companions/console/instance_pipes.h"

#include "companions/console/bridge_answer.h"
#include "companions/pipe_server.h"
#include "foundation/exception_text.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "platform/clock_condition.h"
#include "platform/pipe_client.h"

#include <mutex>
#include <stdexcept>

namespace {

QString InstancePipeName(const QString& processId) { return QLatin1String(TPipeServer::kPipeNamePrefix) + processId; }

// Writes one message to an instance's pipe on a connection of its own. Sender names the log lines.
bool SendToInstance(const char* sender, int64_t processId, const PipeJson::Object& message) {
    const QString name = QLatin1String(sender);
    GF_WriteLog(QLatin1Char('[') + name + QStringLiteral("] to ") + QString::number(processId), false);
    const QString line = PipeJson::write(message);
    if (line.isEmpty()) {
        GF_WriteLog(QLatin1Char('[') + name + QStringLiteral("]Json EX message not written"), true);
        return false;
    }
    try {
        PipeClient client(PipeClientOptions{.delivery = PipeDelivery::CallingThread,
                                             .log = [](const QString& text) { GF_WriteLog(text, false); }});
        if (!client.connect(InstancePipeName(QString::number(processId)), InstancePipeTimeouts::kInstance))
            throw std::runtime_error(client.errorText().toStdString());
        const PipeSendResult sent = client.sendLine(line);
        client.disconnect();
        if (!sent.ok())
            throw std::runtime_error(sent.errorText.toStdString());
        return true;
    } catch (...) {
        GF_WriteLog(QLatin1Char('[') + name + QStringLiteral("]PipeClient EX ") + CurrentExceptionText(), true);
    }
    return false;
}

// The bridge's answer as its client's reader thread delivers it, waited for by the caller: the
// answer, or the bridge's hang-up, wakes the wait.
class BridgeAnswerWait {
public:
    void dataIn(const QString& text, bool eol) {
        {
            std::lock_guard guard(FLock);
            FReader.dataIn(text, eol);
        }
        FChanged.notifyAll();
    }
    void bridgeGone() {
        {
            std::lock_guard guard(FLock);
            FGone = true;
        }
        FChanged.notifyAll();
    }
    void waitUntil(IClock::TimePoint until) {
        std::unique_lock guard(FLock);
        FChanged.waitUntil(guard, until, [this] { return FGone || !FReader.commandLine().isEmpty(); });
    }
    QString commandLine() const {
        std::lock_guard guard(FLock);
        return FReader.commandLine();
    }

private:
    mutable std::mutex FLock;  // guards FReader and FGone
    ClockCondition FChanged{FLock};
    BridgeAnswerReader FReader;
    bool FGone = false;
};

}  // namespace

bool GF_SendWakeUpNeo(int64_t ProcessId) {
    PipeJson::Object message = PipeJson::command(QStringLiteral("WAKEUPNEO"));
    PipeJson::setText(message, "op", QStringLiteral("REOPEN"));
    return SendToInstance("GF_SendWakeUpNeo", ProcessId, message);
}

bool GF_SendAutoConnectToHost(int64_t ProcessId, const QString& IdRemote, const QString& Password) {
    PipeJson::Object message = PipeJson::command(QStringLiteral("CONNTOHOST"));
    PipeJson::setText(message, "idremote", IdRemote);
    PipeJson::setText(message, "password", Password);
    return SendToInstance("GF_SendAutoConnectToHost", ProcessId, message);
}

bool GF_SendCloseToApp(const QString& ProcessId) {
    bool isNumber = false;
    if (ProcessId.toLongLong(&isNumber) <= 0 || !isNumber)
        return false;
    try {
        PipeClient client(PipeClientOptions{.delivery = PipeDelivery::CallingThread});
        if (!client.connect(InstancePipeName(ProcessId), InstancePipeTimeouts::kTerminate))
            return false;
        const QString line = PipeJson::write(PipeJson::command(QStringLiteral("TERMINATE")));
        if (line.isEmpty()) {
            GF_WriteLog(QStringLiteral("[GF_SendCloseToApp] Json  EX message not written"), true);
            return false;
        }
        return client.sendLine(line).ok();
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_SendCloseToApp]  EX ") + CurrentExceptionText(), true);
    }
    return false;
}

QString GF_GetZrfgpbCommandLine(int64_t BridgeProcessId) {
    const QString request = PipeJson::write(PipeJson::command(QStringLiteral("COMMANDLINE")));
    if (request.isEmpty()) {
        GF_WriteLog(QStringLiteral("[GF_GetZrfgpbCommandLine] EX request not written"), true);
        return {};
    }
    BridgeAnswerWait answer;
    try {
        PipeClient client(PipeClientOptions{
            .events = {.connected = [] { GF_WriteLog(QStringLiteral("[TZRFGPBPipeActions.ZRFGPBPipeClientConnect] Connected "), false); },
                       .dataIn = [&answer](const QString& text, bool eol) { answer.dataIn(text, eol); },
                       .disconnected =
                           [&answer] {
                               GF_WriteLog(QStringLiteral("[TZRFGPBPipeActions.ZRFGPBPipeClientDisconnect] Disconnected "), false);
                               answer.bridgeGone();
                           }},
            .log = [](const QString& text) { GF_WriteLog(text, false); }});
        if (!client.connect(QLatin1String(kPipeBridgePipePrefix) + QString::number(BridgeProcessId),
                            InstancePipeTimeouts::kBridgeConnect))
            throw std::runtime_error(client.errorText().toStdString());
        const PipeSendResult sent = client.sendLine(request);
        if (!sent.ok())
            throw std::runtime_error(sent.errorText.toStdString());
        answer.waitUntil(Clock::now() + InstancePipeTimeouts::kBridgeAnswer);
        client.disconnect();  // the reader thread has ended when it returns
    } catch (...) {
        GF_WriteLog(QStringLiteral("[GF_GetZrfgpbCommandLine] EX ") + CurrentExceptionText(), true);
    }
    return answer.commandLine();
}
