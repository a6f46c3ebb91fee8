#include "viewerlink/viewer_hello.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/pipe_json.h"
#include "foundation/program_log.h"
#include "foundation/text_digests.h"
#include "foundation/video_quality.h"
#include "foundation/xor_hex_scrambler.h"

#include <exception>

namespace {

const QString kLastDirectoryKey = QStringLiteral("BrowserLastDirectiory");

PipeJson::Object ServerObject(const CT_IceServer& server) {
    const bool withUser = !server.username.isEmpty();
    PipeJson::Object object = PipeJson::Object::object();
    PipeJson::setText(object, "id", server.id);
    PipeJson::setText(object, "URL", server.URL);
    PipeJson::setText(object, "username", withUser ? EncryptXorHex(server.username) : QString());
    PipeJson::setText(object, "password", withUser ? EncryptXorHex(server.password) : QString());
    PipeJson::setNumber(object, "port", server.port);
    PipeJson::setText(object, "Type", server.TType);
    PipeJson::setText(object, "Trasport", server.Trasport);
    return object;
}

}  // namespace

ViewerStoredSettings ReadViewerStoredSettings(const QString& hostId, const QString& dbPath) {
    if (dbPath.isEmpty())
        return {};
    try {
        TDBUser database(dbPath);
        if (!database.ConnectDB().isEmpty())
            return {};
        return {database.GetHostConfigValueS(hostId, kLastDirectoryKey), database.GetConfigValueS(kLastDirectoryKey)};
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPipeViewer.DoOnConnected] settings EX: ") + QString::fromUtf8(e.what()), true);
        return {};
    }
}

QString HelloPassword(const TNewConnectionParam& attempt) {
    if (attempt.Hashed_Password == QLatin1String("1"))
        return attempt.Password;
    return GetSHA256Hex(attempt.Password);
}

QString HelloVideoQuality(TZRTCVideoQualty quality) {
    switch (quality) {
    case VQ_Poor:
    case VQ_Lower:
    case VQ_Medium:
    case VQ_Highest:
        return VideoQualityName(quality);
    default:
        return {};
    }
}

QString HelloFolder(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

ViewerHelloFacts GatherViewerHelloFacts(const QString& hostId, const QString& device, const QString& dbPath,
                                        uint64_t mainWindowId, TZRTCVideoQualty quality, QList<CT_IceServer> servers,
                                        std::optional<ViewerStoredSettings> stored) {
    if (!stored)
        stored = ReadViewerStoredSettings(hostId, dbPath);
    const CT_ComputerInfo computer = GV_ComputerInfo;
    const CT_TOperatorInfo operatorInfo = GV_OperatorInfo;
    const bool operatorIn = !operatorInfo.sOperatorRole.isEmpty();
    const QString customRecording = GV_CustomRecordingPath;
    return ViewerHelloFacts{
        .hostpassword = HelloPassword(GV_NewConnectionParam),
        .Mhandle = mainWindowId,
        .thumbnailWidth = GV_ThumbnailWidth,
        .thumbnailHeight = GV_ThumbnailHeight,
        .language = GV_sCurrentLanguageName,
        .dbuserpath = HelloFolder(dbPath),
        .videoQuality = quality,
        .ComputerName = GV_ComputerName,
        .ComputerDescr = GV_ComputerDescr,
        .OrganizzationName = GV_CompanyNameOrganization,
        .VersionRemote = GV_VersionFull,
        .IpLan = computer.IpLan,
        .Ip = computer.Ip,
        .HostLastDirectory = stored->hostLastDirectory,
        // Empty without a folder of the user's choice: the viewer, running as the session's user,
        // records into that user's own videos folder.
        .RecordingPath = HelloFolder(customRecording),
        .LocalSnapshotsPath = HelloFolder(GV_SnapshotsFolder),
        .last_path = stored->lastPath,
        .OperatorToken = operatorIn ? operatorInfo.sToken : QString(),
        .PromptForNote = operatorIn && GV_PromptForNote,
        .autoRecordingSession = operatorIn && GV_AllowAutoRec,
        .fitToWindowAtConnection = GV_FitToWindowAtConnection,
        .DomainBasedOnLanguageName = GV_DomainBasedOnLanguageName,
        .idhost = hostId,
        .device = device,
        .servers = std::move(servers),
    };
}

QString WriteViewerHello(const ViewerHelloFacts& facts) {
    PipeJson::Object hello = PipeJson::command(QStringLiteral("HELLO"));
    PipeJson::setText(hello, "hostpassword", facts.hostpassword);
    PipeJson::setText(hello, "Mhandle", QString::number(facts.Mhandle));
    PipeJson::setNumber(hello, "THUMBNAIL_WIDTH", facts.thumbnailWidth);
    PipeJson::setNumber(hello, "THUMBNAIL_HEIGHT", facts.thumbnailHeight);
    PipeJson::setText(hello, "language", facts.language);
    PipeJson::setText(hello, "dbuserpath", facts.dbuserpath);
    PipeJson::setText(hello, "Videoquality", HelloVideoQuality(facts.videoQuality));
    PipeJson::setText(hello, "ComputerName", facts.ComputerName);
    PipeJson::setText(hello, "ComputerDescr", facts.ComputerDescr);
    PipeJson::setText(hello, "OrganizzationName", facts.OrganizzationName);
    PipeJson::setText(hello, "VersionRemote", facts.VersionRemote);
    PipeJson::setText(hello, "IpLan", facts.IpLan);
    PipeJson::setText(hello, "Ip", facts.Ip);
    PipeJson::setText(hello, "HostLastDirectory", facts.HostLastDirectory);
    PipeJson::setText(hello, "RecordingPath", facts.RecordingPath);
    PipeJson::setText(hello, "LocalSnapshotsPath", facts.LocalSnapshotsPath);
    PipeJson::setText(hello, "last_path", facts.last_path);
    PipeJson::setText(hello, "OperatorToken", facts.OperatorToken);
    PipeJson::setFlag(hello, "PromptForNote", facts.PromptForNote);
    PipeJson::setFlag(hello, "autoRecordingSession", facts.autoRecordingSession);
    PipeJson::setFlag(hello, "fitToWindowAtConnection", facts.fitToWindowAtConnection);
    PipeJson::setText(hello, "DomainBasedOnLanguageName", facts.DomainBasedOnLanguageName);
    PipeJson::setText(hello, "idhost", facts.idhost);
    PipeJson::setText(hello, "device", facts.device);
    PipeJson::Object servers = PipeJson::Object::array();
    for (const CT_IceServer& server : facts.servers)
        servers.push_back(ServerObject(server));
    hello["servers"] = std::move(servers);
    return PipeJson::write(hello);
}
