#include "server/peer_values_reader.h"

#include "foundation/global_vars.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"

namespace {

const QString kWhere = QStringLiteral("[GetIntPeeerMessage]");

TPeerValues HostDefaults() {
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    values.VersionRemote = QStringLiteral("0");
    values.ShareClipboard = GV_ShareClipboard.load();
    values.AllowOnlyWieving = GV_AllowOnlyViewing.load();
    values.NeedApprovation = GV_NeedAuthToConn.load();
    values.PrivateMode = GV_PrivateMode.load();
    values.ShareFiles = GV_ShareFiles.load();
    values.VideoCodec = TVideoCodec::H264;
    return values;
}

void ReadText(const ServerFrame& frame, const char* key, QString& field) {
    if (frame.has(key))
        field = frame.text(key);
}

// The codec is written as "VideoCodec" and was once read as "videocodec": either spelling, and
// any name the mapping does not know (or none) is H264.
TVideoCodec ReadCodec(const ServerFrame& frame) {
    const QString name = frame.has("VideoCodec") ? frame.text("VideoCodec") : frame.text("videocodec");
    return TVideoCodec(GF_VideoCodecNameToNumber(name));
}

// An invitation's option replaces the host's only when the frame carries it.
void ReadInviteOption(const ServerFrame& frame, const char* key, bool& field, QStringList& received) {
    if (!frame.has(key))
        return;
    field = frame.text(key) == QLatin1String("1");
    received << QString::fromLatin1(key) + QLatin1Char('=') + (field ? QLatin1Char('1') : QLatin1Char('0'));
}

void ReadInvitation(const ServerFrame& frame, TPeerValues& values) {
    if (!frame.has("Invite"))
        return;
    QStringList received;
    ReadInviteOption(frame, "ShareClipboard", values.ShareClipboard, received);
    ReadInviteOption(frame, "AllowOnlyVieving", values.AllowOnlyWieving, received);
    ReadInviteOption(frame, "NeedApprovation", values.NeedApprovation, received);
    ReadInviteOption(frame, "AllowFileSharing", values.ShareFiles, received);
    values.PrivateMode = false;
    GF_WriteLog(kWhere + QStringLiteral(" Connection from invite ") + received.join(QLatin1Char(' ')), false);
}

}  // namespace

TPeerValues GetIntPeeerMessage(const ServerFrame& frame) {
    TPeerValues values = HostDefaults();
    ReadText(frame, "computer_descr", values.Computer_descr);
    ReadText(frame, "computer_name", values.Computer_name);
    ReadText(frame, "ipaddress_lan", values.Ipaddress_lan);
    ReadText(frame, "ipaddress_public", values.Ipaddress_public);
    ReadText(frame, "organization_name", values.Organization_name);
    ReadText(frame, "device", values.Device);
    ReadText(frame, "remoteversion", values.VersionRemote);
    ReadText(frame, "remoteguid", values.Guid);
    if (frame.has("fullremoteversion")) {
        bool numeric = false;
        const int32_t version = frame.text("fullremoteversion").toInt(&numeric);
        values.FullRemoteVersion = numeric ? version : 0;
    }
    ReadInvitation(frame, values);
    values.UseDefaultICE = frame.text("UseDefaultICE") == QLatin1String("1");
    values.isSession0 = frame.text("session0") == QLatin1String("1");
    if (values.isSession0)
        GF_WriteLog(kWhere + QStringLiteral(" from ") + OutsideTextForLog(values.Ipaddress_public, 60) + QLatin1Char(' ') +
                        OutsideTextForLog(values.Device, 20),
                    false);
    values.VideoCodec = ReadCodec(frame);
    return values;
}

TPeerValues GetIntPeeerMessage(const QString& text) {
    const std::optional<ServerFrame> frame = ReadServerFrame(text);
    if (!frame) {
        GF_WriteLog(kWhere + QStringLiteral(" EX no JSON object"), true);
        return HostDefaults();
    }
    return GetIntPeeerMessage(*frame);
}
