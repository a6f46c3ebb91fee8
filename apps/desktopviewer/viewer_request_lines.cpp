#include "apps/desktopviewer/viewer_request_lines.h"

#include "foundation/pipe_json.h"

namespace ViewerRequestLines {

QString createSuccess(const QString& sdpType, const QString& sdp) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("createsuccess"));
    PipeJson::setText(line, "type", sdpType);
    PipeJson::setText(line, "sdp", sdp);
    return PipeJson::write(line);
}

QString candidate(int32_t label, const QString& mid, const QString& candidate) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("candidate"));
    PipeJson::setNumber(line, "label", label);
    PipeJson::setText(line, "id", mid);
    PipeJson::setText(line, "candidate", candidate);
    return PipeJson::write(line);
}

QString controlConnectToHost(const QString& hostId) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("CONTOHOST"));
    PipeJson::setText(line, "id", hostId);
    return PipeJson::write(line);
}

QString rights(bool allowControl, bool allowFileSharing, bool shareClipboard) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("RIGHTS"));
    PipeJson::setFlag(line, "AllowControl", allowControl);
    PipeJson::setFlag(line, "AllowFileSharing", allowFileSharing);
    PipeJson::setFlag(line, "ShareClipboard", shareClipboard);
    return PipeJson::write(line);
}

QString connectionStats(const QString& hostId, const QString& hostGuid, const ViewerConnectionRoute& route) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("CONSTAT"));
    PipeJson::setText(line, "RemoteHost", hostId);
    PipeJson::setText(line, "RemoteIP", route.RemoteIP);
    PipeJson::setText(line, "RemoteCandidateType", route.RemoteCandidateType);
    PipeJson::setText(line, "RemoteCandidateIp", route.RemoteCandidateIp);
    PipeJson::setText(line, "RemoteCandidateProtocol", route.RemoteCandidateProtocol);
    PipeJson::setText(line, "LocalCandidateType", route.LocalCandidateType);
    PipeJson::setText(line, "LocalCandidateIp", route.LocalCandidateIp);
    PipeJson::setText(line, "LocalCandidateProtocol", route.LocalCandidateProtocol);
    PipeJson::setText(line, "GuidHost", hostGuid);
    return PipeJson::write(line);
}

QString createChat(const QString& hostId) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("CRECHAT"));
    PipeJson::setText(line, "id", hostId);
    return PipeJson::write(line);
}

QString openChat(const QString& hostId) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("OPENCHAT"));
    PipeJson::setText(line, "id", hostId);
    return PipeJson::write(line);
}

QString answer(const QString& hostId, TZRTCVideoQualty quality) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("Answer"));
    PipeJson::setText(line, "id", hostId);
    PipeJson::setText(line, "VideoQuality", VideoQualityName(quality));
    return PipeJson::write(line);
}

QString printFile(const QString& fileName, const QString& title) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("REFTOP"));
    PipeJson::setText(line, "FileName", fileName);
    PipeJson::setText(line, "TitleDoc", title);
    return PipeJson::write(line);
}

QString printProgress(const QString& op, int32_t progress, int32_t sending, int32_t toSend) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("REPREV"));
    PipeJson::setText(line, "op", op);
    PipeJson::setNumber(line, "Progress", progress);
    // The key's spelling is the one the main program reads.
    PipeJson::setNumber(line, "Sendign", sending);
    PipeJson::setNumber(line, "ToSend", toSend);
    return PipeJson::write(line);
}

QString disconnectedFromHost(const QString& hostId, int64_t connectedSeconds, const QString& sessionId) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("DISTOHOST"));
    PipeJson::setText(line, "target_host_id", hostId);
    PipeJson::setNumber(line, "effective_time", connectedSeconds);
    PipeJson::setText(line, "session_id", sessionId);
    return PipeJson::write(line);
}

QString sessionThumbnail(const QString& hostId, int64_t secondsPassed, const QString& sectionName, int width,
                         int height) {
    PipeJson::Object line = PipeJson::command(QStringLiteral("UPDSST"));
    PipeJson::setText(line, "id", hostId);
    PipeJson::setNumber(line, "time_passed", secondsPassed);
    PipeJson::setText(line, "img_name", sectionName);
    PipeJson::setNumber(line, "img_width", width);
    PipeJson::setNumber(line, "img_height", height);
    PipeJson::setNumber(line, "buff_size", int64_t(width) * height * 3);
    return PipeJson::write(line);
}

}  // namespace ViewerRequestLines
