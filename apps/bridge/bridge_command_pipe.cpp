#include "apps/bridge/bridge_command_pipe.h"

#include "apps/bridge/bridge_words.h"
#include "foundation/program_log.h"

namespace {

// A request is one short object; a client that writes more is dropped by the pipe.
constexpr std::size_t kMaxRequestBytes = 4096;

}  // namespace

BridgeCommandPipe::BridgeCommandPipe(QString commandLineAnswer) : FAnswer(std::move(commandLineAnswer)) {}

BridgeCommandPipe::~BridgeCommandPipe() {
    if (FServer)
        FServer->stop();
}

bool BridgeCommandPipe::listen(qint64 ownPid) {
    FServer = std::make_unique<PipeServer>(PipeServerOptions{
        .pipeName = QStringLiteral("ZRFGPBpipeipworks%1").arg(ownPid),
        .events = {.dataIn = [this](int id, const QString& text, bool eol) { dataIn(id, text, eol); },
                   .disconnected = [this](int id) { FPartial.remove(id); }},
        .maxLineBytes = kMaxRequestBytes});
    if (FServer->listen())
        return true;
    GF_WriteLog(QStringLiteral("[PipeBridge] cannot serve its pipe: ") + FServer->errorText(), true);
    return false;
}

void BridgeCommandPipe::dataIn(int connectionId, const QString& text, bool eol) {
    QString& partial = FPartial[connectionId];
    partial += text;
    if (!eol)
        return;
    const QString line = std::exchange(partial, QString());
    if (BridgeWords::IsCommandLineRequest(line))
        FServer->SendLine(connectionId, FAnswer);
}
