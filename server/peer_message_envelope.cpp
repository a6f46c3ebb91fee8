#include "server/peer_message_envelope.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/program_functions.h"
#include "foundation/program_version.h"
#include "server/signalling_frame_writers.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

std::string Utf8(const QString& text) { return text.toStdString(); }

// The sender block from "computer_descr" to "fullremoteversion", shared by both envelopes.
void AppendSenderBlock(ordered_json& frame) {
    const QString computerName = GV_ComputerName;
    const CT_ComputerInfo computer = GV_ComputerInfo;
    const CT_ProgramVersionInfo version = OwnProgramVersion();
    // The description shown to the other side is the computer name, not the configured text.
    frame["computer_descr"] = Utf8(computerName);
    frame["computer_name"] = Utf8(computerName);
    frame["ipaddress_lan"] = Utf8(computer.IpLan);
    frame["ipaddress_public"] = Utf8(computer.Ip);
    frame["organization_name"] = Utf8(GV_CompanyNameOrganization);
    frame["device"] = "PC";
    frame["remoteversion"] = Utf8(QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release));
    frame["fullremoteversion"] = Utf8(FullRemoteVersionText(version));
}

void AppendInvitationOptions(ordered_json& frame) {
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    if (!attempt.FromInvite)
        return;
    frame["AllowFileSharing"] = Utf8(attempt.AllowFileSharing);
    frame["AllowOnlyVieving"] = Utf8(attempt.AllowOnlyVieving);
    frame["NeedApprovation"] = Utf8(attempt.NeedApprovation);
    frame["ShareClipboard"] = Utf8(attempt.ShareClipboard);
    frame["Invite"] = "1";
}

ordered_json Head(const QString& msg, const QString& peer, const QString& type) {
    return ordered_json{{"msg", Utf8(msg)}, {"from", Utf8(GV_IDRemote)}, {"to", Utf8(peer)}, {"type", Utf8(type)}};
}

}  // namespace

QString FullRemoteVersionText(const CT_ProgramVersionInfo& version) {
    const auto padded = [](int32_t value, int digits) { return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0')); };
    return QString::number(version.Major) + padded(version.Minor, 2) + padded(version.Release, 2) + padded(version.Build, 3);
}

QString PrepareJSONMessage(const PeerMessageOut& message) {
    ordered_json frame = Head(message.msg, message.peer, message.type);
    frame["payload"] = Utf8(message.payload);
    if (!message.videoSetting.isEmpty())
        frame["VideoSetting"] = Utf8(message.videoSetting);
    AppendSenderBlock(frame);
    const QString host = GV_WebSocketHost;
    frame["UseDefaultICE"] = host != Deployment::endpoints().globalSignallingHost ? "1" : "0";
    frame["remoteguid"] = Utf8(GV_GuidRemote);
    AppendInvitationOptions(frame);
    frame["VideoCodec"] = Utf8(GF_VideoCodecNumberToName(GV_VideoCodec.load()));
    return AsciiFrameText(frame);
}

QString PrepareJSONConnERRMessage(const QString& peer) {
    ordered_json frame = Head(QStringLiteral("message"), peer, QStringLiteral("conerr"));
    AppendSenderBlock(frame);
    return AsciiFrameText(frame);
}
