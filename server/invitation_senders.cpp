#include "server/invitation_senders.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "foundation/text_digests.h"
#include "platform/clock.h"
#include "server/connection_codes.h"
#include "server/peer_message_envelope.h"
#include "server/signalling_frame_writers.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::ordered_json;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
const char* Flag(bool value) { return value ? "1" : "0"; }

QString ConnectBackCode() {
    const QDateTime expiry = Clock::currentDateTime().toUTC().addSecs(kConnectBackValidityMinutes * 60);
    return EncodeCode(JoinCodePlaintext(expiry, GV_IDRemote, GV_HostPassword), CodeCoding::XorHex);
}

QString SessionInvitationCode(const SessionInvitationRequest& request) {
    const QDateTime expiry = CodeExpiryAfter(request.UnitToInc, request.ValueToInc);
    return EncodeCode(JoinCodePlaintext(expiry, GV_IDRemote, GetSHA256Hex(GV_HostPassword)), CodeCoding::Encrypted);
}

void SendPeerMessage(IRemoteMainForm& hub, const QString& id, const QString& type, const QString& payload) {
    hub.SendToSocketServer(PrepareJSONMessage({.peer = id, .type = type, .payload = payload}));
}

}  // namespace

void SendInviteToConnect(IRemoteMainForm& hub, const QString& id) {
    SendPeerMessage(hub, id, QStringLiteral("invite"), AsciiFrameText(ordered_json{{"code", Utf8(ConnectBackCode())}}));
}

void SendInviteToConnect2(IRemoteMainForm& hub, const QString& id) {
    QString payload;
    try {
        payload = PlainFrameText(ordered_json{{"code", Utf8(ConnectBackCode())}});
        if (payload.isEmpty())
            throw std::runtime_error("the payload could not be written");
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SendInviteToConnect2] EX ") + QString::fromUtf8(error.what()), true);
        return;
    }
    GF_WriteLog(QStringLiteral("[TPrimaryForm.SendInviteToConnect2] Send to server INVITE to ") + id, false);
    SendPeerMessage(hub, id, QStringLiteral("invite"), payload);
}

bool SendInviteToSession(IRemoteMainForm& hub, const SessionInvitationRequest& request) {
    const QString payload = AsciiFrameText(ordered_json{
        {"code", Utf8(SessionInvitationCode(request))},
        {"note", Utf8(request.note)},
        {"AllowFileSharing", Flag(request.AllowFileSharing)},
        {"AllowOnlyVieving", Flag(request.AllowOnlyVieving)},
        {"ShareClipboard", Flag(request.ShareClipboard)},
        {"NeedApprovation", Flag(request.NeedApprovation)},
    });
    for (const QString& entry : request.tslIdDest) {
        const QString id = RemoveBlanks(entry);
        if (!IsNineDigitCodeId(id))
            return false;
        SendPeerMessage(hub, id, QStringLiteral("session_invite"), payload);
    }
    return true;
}
