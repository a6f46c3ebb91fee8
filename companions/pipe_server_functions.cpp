#include "companions/pipe_server_functions.h"

#include "companions/pipe_server.h"
#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "foundation/wire_path.h"
#include "transport/protocol/peer_codec.h"
#include "transport/transfer_session.h"

namespace {

void DropPathLog(const QString& text, bool forced = false) { GF_WriteLog(QStringLiteral("[GF_GetDropPath] ") + text, forced); }

QString AskBridgeForFolder(TPipeServer* server, const QString& idPeer) {
    QString folder;
    const auto getMouseTrap = server ? server->hooks().GetMouseTrap : nullptr;
    if (!getMouseTrap || !getMouseTrap(idPeer, folder)) {
        DropPathLog(QStringLiteral("DRAGDROP 3 - TPF_GetMouseTrap false"));
        return QString();
    }
    return folder;
}

}  // namespace

void GF_GetDropPath(const QString& idPeer) { GetDropPathThrough(GV_PipeServer(), idPeer); }

void GetDropPathThrough(TPipeServer* server, const QString& idPeer) {
    try {
        DropPathLog(QStringLiteral("DRAGDROP 3 - Start ") + idPeer);
        const QString folder = AskBridgeForFolder(server, idPeer);
        if (folder.isEmpty())
            return;
        // A bar would end the command's only field early and hand the controller another folder.
        if (folder.contains(QLatin1Char('|'))) {
            DropPathLog(QStringLiteral("drag path refused: ") + folder, true);
            return;
        }
        DropPathLog(QStringLiteral("send drag path %1 to %2").arg(folder, idPeer));
        const QString command = EncodePeerMessage(peer_message::DropFolder{LocalPathToWire(folder)});
        bool sent = false;
        server->withForm([&](IMainFormInterface& form) {
            uint64_t noChannel = 0;
            sent = form.SecureSendPackToPeer(idPeer, PkT_TXT, command, noChannel, false, QByteArray(), kSecureSendTimeoutMs);
        });
        if (!sent)
            DropPathLog(command + QStringLiteral(" NOT sended"));
    } catch (const std::exception& e) {
        DropPathLog(QStringLiteral("- EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}

void ClosePipeBridge(TPipeServer* server) {
    try {
        if (!server || GV_PipeBridgeStarted.load() == 0)
            return;
        server->SendMSgToClient(TCT_CLIPIPE, PipeJson::write(PipeJson::command(QStringLiteral("REQCPIPE"))));
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[GF_ClosePipe] EX ") + QString::fromLocal8Bit(e.what()), true);
    }
}
