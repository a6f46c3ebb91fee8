#include "server/peer_message_relay.h"

#include "foundation/global_vars.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "server/connection_attempt_wake.h"
#include "server/peer_message_envelope.h"
#include "transport/webrtc_client_vcl.h"

#include <exception>
#include <iterator>

namespace {

const QString kWhere = QStringLiteral("[TPrimaryForm.DoOnPeerMessage]");

struct Description {
    QString type;
    QString sdp;
};

void Dropped(const ReceivedPeerMessage& message, const QString& why) {
    GF_WriteLog(kWhere + OutsideTextForLog(message.type, 40) + QStringLiteral(" from ") + OutsideTextForLog(message.from, 40) +
                    QStringLiteral(" dropped: ") + why,
                true);
}

// The description a payload carries; both its type and its text are needed.
std::optional<Description> ReadDescription(const ReceivedPeerMessage& message) {
    Description description{PayloadText(message, "type"), PayloadText(message, "sdp")};
    if (description.type.isEmpty() || description.sdp.isEmpty()) {
        Dropped(message, QStringLiteral("no \"type\" or \"sdp\""));
        return std::nullopt;
    }
    return description;
}

}  // namespace

// The types this process handles itself, whoever holds the sender; every other type goes to the
// held peer or to a viewer.
const PeerMessageRelay::TypeHandler PeerMessageRelay::kOwnTypes[] = {
    {"init", &PeerMessageRelay::Admit},
    {"invite", &PeerMessageRelay::InviteToConnect},
    {"session_invite", &PeerMessageRelay::InviteToSession},
    {"wol", &PeerMessageRelay::WakeOnLan},
    {"wolok", &PeerMessageRelay::WakeOnLanDone},
    {"conerr", &PeerMessageRelay::ConnectionError},
};

// What a peer the real-time client holds may send; any other type from it is ignored.
const PeerMessageRelay::TypeHandler PeerMessageRelay::kHeldPeerTypes[] = {
    {"offer", &PeerMessageRelay::Offer},
    {"answer", &PeerMessageRelay::Answer},
    {"candidate", &PeerMessageRelay::Candidate},
};

PeerMessageRelay::PeerMessageRelay(PeerMessageRelayParts parts) : FParts(std::move(parts)) {}

PeerMessageRelay::Handler PeerMessageRelay::Find(const TypeHandler* table, std::size_t count, const QString& type) {
    for (std::size_t index = 0; index < count; ++index)
        if (type == QLatin1String(table[index].type))
            return table[index].handler;
    return nullptr;
}

void PeerMessageRelay::DoOnPeerMessage(const QString& text) {
    QString type;
    try {
        const std::optional<ReceivedPeerMessage> message = ReadPeerMessage(text);
        if (!message) {
            GF_WriteLog(kWhere + QStringLiteral(" Invalid JSON Message ") + OutsideTextForLog(text), true);
            return;
        }
        type = message->type;
        Dispatch(*message);
    } catch (const std::exception& e) {
        GF_WriteLog(kWhere + OutsideTextForLog(type, 40) + QStringLiteral(" EX ") + QString::fromUtf8(e.what()), true);
    } catch (...) {
        GF_WriteLog(kWhere + OutsideTextForLog(type, 40) + QStringLiteral(" EX unknown"), true);
    }
}

void PeerMessageRelay::Dispatch(const ReceivedPeerMessage& message) {
    if (message.type == QLatin1String("notallowed")) {
        NotAllowed(message);
        return;
    }
    if (message.payloadState == PeerPayloadState::Malformed) {
        Dropped(message, QStringLiteral("GetPayload EX: no JSON object"));
        return;
    }
    if (const Handler own = Find(kOwnTypes, std::size(kOwnTypes), message.type)) {
        (this->*own)(message);
        return;
    }
    if (Holds(message.from))
        ToHeldPeer(message);
    else
        ToViewer(message);
}

bool PeerMessageRelay::Holds(const QString& peerId) const { return FParts.rtcClient && FParts.rtcClient->ContainPeer(peerId); }

void PeerMessageRelay::NotAllowed(const ReceivedPeerMessage& message) {
    // Only the host we are connecting to may refuse us.
    if (message.from != GV_NewConnectionParam.get().IdTHost) {
        Dropped(message, QStringLiteral("not the connection's target"));
        return;
    }
    GV_LastPeer = message.from;
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
        if (attempt.IdTHost == message.from)
            attempt.ErrorType = QLatin1String(kNotAllowedError);
    });
    NotifyConnectionAttempt();
}

void PeerMessageRelay::Admit(const ReceivedPeerMessage& message) {
    if (FParts.admit)
        FParts.admit(message);
}

void PeerMessageRelay::InviteToConnect(const ReceivedPeerMessage& message) {
    if (FParts.inviteToConnect)
        FParts.inviteToConnect(message);
}

void PeerMessageRelay::InviteToSession(const ReceivedPeerMessage& message) {
    if (FParts.inviteToSession)
        FParts.inviteToSession(message);
}

void PeerMessageRelay::WakeOnLan(const ReceivedPeerMessage& message) {
    const QString addresses = PayloadText(message, "mac_addresses");
    if (!addresses.isEmpty())
        FParts.window->wakeonlan(addresses);
    if (PayloadText(message, "giveSocketMsgBack") == QLatin1String("1"))
        FParts.hub->SendToSocketServer(PrepareJSONMessage({.peer = message.from, .type = QStringLiteral("wolok")}));
}

void PeerMessageRelay::WakeOnLanDone(const ReceivedPeerMessage&) { FParts.window->ShowWakeOnLanSent(); }

void PeerMessageRelay::ConnectionError(const ReceivedPeerMessage& message) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.DoOnPeerMessage2] GC_MSG_CONERR ") + OutsideTextForLog(message.from, 40), false);
    FParts.window->CloseIncomingConnectionPrompt(message.from);
    FParts.window->DisconnectControl(message.from, CT_TReasonsToDisconnect::toDisconnect);
}

void PeerMessageRelay::ToHeldPeer(const ReceivedPeerMessage& message) {
    GV_LastPeer = message.from;
    NotifyConnectionAttempt();
    const Handler handler = Find(kHeldPeerTypes, std::size(kHeldPeerTypes), message.type);
    if (!handler)
        return;  // a type a held peer has no use for
    if (message.payloadState != PeerPayloadState::Read) {
        Dropped(message, QStringLiteral("GetPayload void"));
        return;
    }
    (this->*handler)(message);
}

void PeerMessageRelay::Offer(const ReceivedPeerMessage& message) {
    if (const std::optional<Description> description = ReadDescription(message))
        FParts.rtcClient->CreateAnswer(message.from, description->type, description->sdp);
}

void PeerMessageRelay::Answer(const ReceivedPeerMessage& message) {
    if (const std::optional<Description> description = ReadDescription(message))
        FParts.rtcClient->SetAndReorderRemoteSDP(message.from, description->type, description->sdp);
}

void PeerMessageRelay::Candidate(const ReceivedPeerMessage& message) {
    const QString label = PayloadText(message, "label");
    const QString candidate = PayloadText(message, "candidate");
    if (label.isEmpty() || candidate.isEmpty()) {
        Dropped(message, QStringLiteral("no \"label\" or \"candidate\""));
        return;
    }
    FParts.rtcClient->AddIceCandidate(message.from, PayloadText(message, "id"), label, candidate);
}

void PeerMessageRelay::ToViewer(const ReceivedPeerMessage& message) {
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    if (message.from != attempt.IdTHost && !FParts.viewerLinks->HasViewer(message.from)) {
        Dropped(message, QStringLiteral("neither the connection's target nor a host with a viewer"));
        return;
    }
    GV_LastPeer = message.from;
    const bool delivered = FParts.viewerLinks->SendLineToViewer({.hostId = message.from,
                                                                 .device = message.device,
                                                                 .guidHost = message.guid,
                                                                 .videoQuality = attempt.VideoQuality,
                                                                 .type = message.type,
                                                                 .text = message.text});
    // Only the target's attempt is answered or failed here; an attempt already answered stays so.
    GV_NewConnectionParam.update([&](TNewConnectionParam& current) {
        if (current.IdTHost != message.from)
            return;
        if (delivered)
            current.ResponceReceived = true;
        else if (!current.ResponceReceived)
            current.SetErrorCode(QLatin1String(kNoViewerError));
    });
    NotifyConnectionAttempt();
}
