#include "server/rtc_client_event_handlers.h"

#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "platform/workstation_lock.h"
#include "server/peer_message_envelope.h"
#include "server/signalling_frame_writers.h"
#include "transport/peer_interface.h"
#include "transport/webrtc_client_vcl.h"

namespace {

using nlohmann::ordered_json;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

QString DescriptionPayload(const QString& sdpType, const QString& sdp) {
    return AsciiFrameText(ordered_json{{"type", Utf8(sdpType)}, {"sdp", Utf8(sdp)}});
}

QString CandidatePayload(int32_t label, const QString& mid, const QString& candidate) {
    return AsciiFrameText(ordered_json{{"label", label}, {"id", Utf8(mid)}, {"candidate", Utf8(candidate)}});
}

RtcClientEventHandlers::RtcClientEventHandlers(RtcClientEventHandlersParts parts) : FParts(std::move(parts)) {}

void RtcClientEventHandlers::Bind(TWebRtcClientVcl& client) {
    client.EditEvents([this](TWebRtcClientEvents& events) {
        events.OnSdpCreateSuccess = [this](const auto& sender, const QString& type, const QString& sdp) {
            if (sender)
                rtcClientSdpCreateSuccess(sender->GetIdPeer(), type, sdp);
        };
        events.OnIceCandidate = [this](const auto& sender, int32_t label, const QString& mid, const QString& candidate) {
            if (sender)
                rtcClientIceCandidate(sender->GetIdPeer(), label, mid, candidate);
        };
        events.OnError = [](const QString& error) { rtcClientError(error); };
        events.OnGetStats = [this](const auto& sender, const QString&, int64_t, const QString&, const QString&, const QString& value) {
            if (sender)
                rtcClientGetStats(sender->GetIdPeer(), value);
        };
    });
}

void RtcClientEventHandlers::Unbind(TWebRtcClientVcl& client) {
    client.EditEvents([](TWebRtcClientEvents& events) {
        events.OnSdpCreateSuccess = nullptr;
        events.OnIceCandidate = nullptr;
        events.OnError = nullptr;
        events.OnGetStats = nullptr;
    });
}

void RtcClientEventHandlers::rtcClientSdpCreateSuccess(const QString& peerId, const QString& sdpType, const QString& sdpDescription) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.rtcClientSdpCreateSuccess] "), false);
    FParts.hub->SendToSocketServer(
        PrepareJSONMessage({.peer = peerId, .type = sdpType, .payload = DescriptionPayload(sdpType, sdpDescription)}));
}

void RtcClientEventHandlers::rtcClientIceCandidate(const QString& peerId, int32_t aLabel, const QString& Aid, const QString& ACandidate) {
    FParts.hub->SendToSocketServer(
        PrepareJSONMessage({.peer = peerId, .type = QStringLiteral("candidate"), .payload = CandidatePayload(aLabel, Aid, ACandidate)}));
}

void RtcClientEventHandlers::rtcClientError(const QString& error) { GF_WriteLog(QStringLiteral("[rtcClientError] : ") + error, true); }

void RtcClientEventHandlers::rtcClientGetStats(const QString& peerId, const QString& value) {
    try {
        const std::optional<QString> route = ConnectionRouteOfReport(value);
        if (route && FParts.setRemoteCandidateType)
            FParts.setRemoteCandidateType(peerId, *route);
    } catch (...) {
        // A report that cannot be walked changes nothing. Reports repeat: each kind is written once.
        LogCaughtExceptionOnce(QStringLiteral("rtcClientGetStats"));
    }
}

void LockScreenAtEndOfSession(int32_t controllersLeft, IWorkstationLock& lock) {
    if (GV_BlockScreenOnEndSession.load() && controllersLeft == 0)
        lock.LockWorkStation();
}
