#pragma once
// The lines the desktop viewer sends its main program: every value a JSON string, keys in the
// order the main program's link reads them. Pure functions; any thread.

#include "foundation/video_quality.h"

#include <QString>
#include <cstdint>

// The route a statistics report names for the selected candidate pair ("CONSTAT").
struct ViewerConnectionRoute {
    QString RemoteIP;
    QString RemoteCandidateType;
    QString RemoteCandidateIp;
    QString RemoteCandidateProtocol;
    QString LocalCandidateType;
    QString LocalCandidateIp;
    QString LocalCandidateProtocol;
};

namespace ViewerRequestLines {
QString createSuccess(const QString& sdpType, const QString& sdp);
QString candidate(int32_t label, const QString& mid, const QString& candidate);
QString controlConnectToHost(const QString& hostId);
QString rights(bool allowControl, bool allowFileSharing, bool shareClipboard);
QString connectionStats(const QString& hostId, const QString& hostGuid, const ViewerConnectionRoute& route);
QString answer(const QString& hostId, TZRTCVideoQualty quality);
QString printFile(const QString& fileName, const QString& title);
// "REPREV": the progress of a print document's reception, "OPSHOW" while it comes, "OPCLOSE"
// once it ended; the counts are written as the main program reads them, "0" when unknown.
QString printProgress(const QString& op, int32_t progress, int32_t sending, int32_t toSend);
QString disconnectedFromHost(const QString& hostId, int64_t connectedSeconds, const QString& sessionId);
// "CRECHAT": a chat room for the host; "OPENCHAT": that room shown.
QString createChat(const QString& hostId);
QString openChat(const QString& hostId);
QString sessionThumbnail(const QString& hostId, int64_t secondsPassed, const QString& sectionName, int width,
                         int height);
}  // namespace ViewerRequestLines
