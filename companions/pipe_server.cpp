#include "companions/pipe_server.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"

#include <atomic>

namespace {

std::atomic<TPipeServer*> PipeServerInstance{nullptr};

QString PipeName(uint32_t processId) { return QLatin1String(TPipeServer::kPipeNamePrefix) + QString::number(processId); }

}  // namespace

TPipeServer::TPipeServer(uint32_t processId) {
    PipeServerOptions options;
    options.pipeName = PipeName(processId);
    options.events.dataIn = [this](int connectionId, const QString& text, bool eol) { lineIn(connectionId, text, eol); };
    options.log = [](const QString& text) { GF_WriteLog(text, false); };
    FServer = std::make_unique<PipeServer>(std::move(options));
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

void TPipeServer::lineIn(int connectionId, const QString& text, bool eol) {
    if (eol)
        GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDataIn] %1 no command table: %2").arg(connectionId).arg(text.left(200)),
                    false);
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
