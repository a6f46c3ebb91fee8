#include "companions/pipe_server.h"

#include "companions/pipe_server_commands.h"

#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"

#include <atomic>

namespace {

std::atomic<TPipeServer*> PipeServerInstance{nullptr};

QString PipeName(uint32_t processId) { return QLatin1String(TPipeServer::kPipeNamePrefix) + QString::number(processId); }

}  // namespace

TPipeServer::TPipeServer(uint32_t processId) {
    PipeServerOptions options;
    options.pipeName = PipeName(processId);
    options.events.connected = [this](int connectionId) { PipeServerOnConnected(connectionId); };
    options.events.dataIn = [this](int connectionId, const QString& text, bool eol) { PipeServerOnDataIn(connectionId, text, eol); };
    options.events.disconnected = [this](int connectionId) { PipeServerOnDisconnected(connectionId); };
    options.log = [](const QString& text) { GF_WriteLog(text, false); };
    FServer = std::make_unique<PipeServer>(std::move(options));
    FOutbound = std::make_unique<PipeOutboundQueue>(
        [this](int connectionId, const QString& line) { return FServer->SendLine(connectionId, line); },
        [this](int connectionId, std::chrono::milliseconds limit) { return FServer->waitForRoom(connectionId, limit); });
}

TPipeServer::~TPipeServer() {
    // The server's reader thread queues answers: it ends before the queue goes. Lines still
    // queued then fail on the stopped server, as the queue drops them anyway.
    FServer->stop();
    FOutbound.reset();
}

bool TPipeServer::listen() { return FServer->listen(); }

void TPipeServer::setPrimaryForm(MainFormHandle<IMainFormInterface> form) {
    std::lock_guard lock(FFormLock);
    FPrimaryForm = std::move(form);
}

MainFormHandle<IMainFormInterface> TPipeServer::primaryForm() const {
    std::lock_guard lock(FFormLock);
    return FPrimaryForm;
}

namespace {
// A held line older than this is stale: the companion it was for did not come up with the session.
constexpr auto kHeldLineLife = std::chrono::seconds(30);
constexpr size_t kHeldLinesMax = 64;
}  // namespace

void TPipeServer::AddClient(int32_t id, CT_ClientType type) {
    // Under the held lines' lock: a line sent meanwhile queues behind the held ones.
    const std::lock_guard<std::mutex> lock(FHeldLock);
    FClients.add(id, type);
    if (type != TCT_Chat)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (const HeldLine& line : FHeldForChat)
        if (now - line.at <= kHeldLineLife)
            SendMsgToConn(id, line.text);
    FHeldForChat.clear();
}

void TPipeServer::RemoveClient(int32_t id) {
    for (CT_ClientType type : FClients.remove(id))
        GF_WriteLog(QStringLiteral("[TPipeServer.RemoveClient] %1 %2").arg(id).arg(ClientTypeLogName(type)), false);
}

bool TPipeServer::SendMsgToConn(int32_t connectionId, const QString& MsgTXT) {
    FOutbound->enqueue(connectionId, MsgTXT);
    return true;
}

bool TPipeServer::SendMSgToClient(CT_ClientType type, const QString& MsgTXT) {
    const std::lock_guard<std::mutex> lock(FHeldLock);
    const int32_t id = GetIdClientType(type);
    if (id >= 0)
        return SendMsgToConn(id, MsgTXT);
    GF_WriteLog(QStringLiteral("[TPipeServer.SendMSgToClient] client %1 not found %2")
                    .arg(ClientTypeEnumName(type), PipeJsonReader(MsgTXT).textOr("$.command")),
                true);
    if (type == TCT_Chat) {
        if (FHeldForChat.size() == kHeldLinesMax)
            FHeldForChat.pop_front();
        FHeldForChat.push_back({MsgTXT, std::chrono::steady_clock::now()});
    }
    return false;
}

void TPipeServer::SendREcivedToVARivozov() {
    const QString line = PipeJson::write(PipeJson::command(QStringLiteral("RECIVED")));
    if (line.isEmpty()) {
        GF_WriteLog(QStringLiteral("[SendREcivedToVARivozov] EX message not built"), true);
        return;
    }
    SendMSgToClient(TCT_ZRPRINT, line);
}

void TPipeServer::addPendingPrintFile(const QString& path) {
    std::lock_guard lock(FPrintLock);
    FPendingPrintFiles.push_back(path);
}

QStringList TPipeServer::pendingPrintFiles() const {
    std::lock_guard lock(FPrintLock);
    return QStringList(FPendingPrintFiles.begin(), FPendingPrintFiles.end());
}

std::optional<QString> TPipeServer::takePendingPrintFile() {
    std::lock_guard lock(FPrintLock);
    if (FPendingPrintFiles.empty())
        return std::nullopt;
    QString path = std::move(FPendingPrintFiles.front());
    FPendingPrintFiles.pop_front();
    return path;
}

void TPipeServer::changeHooks(const std::function<void(PipeServerHooks&)>& change) {
    std::lock_guard lock(FHooksLock);
    change(FHooks);
}

PipeServerHooks TPipeServer::hooks() const {
    std::lock_guard lock(FHooksLock);
    return FHooks;
}

void TPipeServer::PipeServerOnConnected(int connectionId) {
    GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnConnected] PipeClient %1 has connected.").arg(connectionId), false);
    std::lock_guard lock(FInboundLock);
    FInbound.insert(connectionId, QString());
}

void TPipeServer::PipeServerOnDisconnected(int connectionId) {
    GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDisconnected] Client disconnected %1").arg(connectionId), false);
    {
        // An unterminated tail goes with the connection.
        std::lock_guard lock(FInboundLock);
        FInbound.remove(connectionId);
    }
    RemoveClient(connectionId);
}

void TPipeServer::PipeServerOnDataIn(int connectionId, const QString& text, bool eol) {
    QString message;
    {
        std::lock_guard lock(FInboundLock);
        QString& buffer = FInbound[connectionId];
        buffer += text;
        if (!eol || buffer.isEmpty())
            return;
        message.swap(buffer);
    }
    handleMessage(connectionId, message);
}

void TPipeServer::handleMessage(int connectionId, const QString& message) {
    try {
        const PipeJsonReader json(message);
        if (!json.isObject()) {
            GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDataIn] EX not a JSON object MSG=") + message, true);
            return;
        }
        if (const std::optional<QString> command = json.text("$.command"))
            RunPipeCommand({.server = *this, .connectionId = connectionId, .command = *command, .json = json, .message = message});
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDataIn] EX ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(" MSG=") + message,
                    true);
    } catch (...) {
        // A hook filled by another part may throw anything; the connection goes on regardless.
        GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDataIn] EX unknown exception MSG=") + message, true);
    }
}

TPipeServer* GV_PipeServer() { return PipeServerInstance.load(); }

void GF_StartAndConfigurePipeServer() {
    if (PipeServerInstance.load())
        return;
    try {
        auto* server = new TPipeServer(uint32_t(GV_PID.load()));
        PipeServerInstance = server;
        if (!server->listen())
            GF_WriteLog(QStringLiteral("[GF_StartAndConfigureIpWorksPipeServer] EX ") + server->errorText(), true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[GF_StartAndConfigureIpWorksPipeServer] EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}

void GF_StopPipeServer() { delete PipeServerInstance.exchange(nullptr); }
