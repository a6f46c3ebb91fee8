#include "server/client_rtc_activation.h"

#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "foundation/program_log.h"
#include "foundation/server_config_file.h"
#include "foundation/server_endpoints.h"
#include "foundation/video_quality.h"
#include "server/rest_thread.h"
#include "transport/webrtc_client_vcl.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int32_t kScreenCameraId = 999;  // the screen, not a camera
const QString kIceServersFileName = QStringLiteral("ICEServers.ini");

TIceServers ClientIceServers(const IceServerMap& servers) {
    TIceServers items;
    for (const CT_IceServer& server : servers) {
        const QString url = IceServerUrl(server);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.QUOL_LoadIceServers] url : ") + url, false);
        items.Add(TIceServer{url, server.username, server.password});
    }
    return items;
}

}  // namespace

QString IceServerUrl(const CT_IceServer& server) {
    QString url = server.TType + QLatin1Char(':') + server.URL;
    if (server.port != 0)
        url += QLatin1Char(':') + QString::number(server.port);
    if (!server.Trasport.isEmpty())
        url += QStringLiteral("?transport=") + server.Trasport;
    return url;
}

IceServerMap ReadIceServersFile(const QString& fileName) {
    const IniFile file(fileName);
    IceServerMap servers;
    const int rows = file.ReadInteger(QStringLiteral("Info"), QStringLiteral("row"), 0);
    for (int row = 1; row <= rows; ++row) {
        const QString section = QString::number(row);
        if (!file.SectionExists(section))
            continue;
        CT_IceServer server;
        server.URL = file.ReadString(section, QStringLiteral("url"), QString());
        server.TType = file.ReadString(section, QStringLiteral("type"), QString());
        server.port = std::max(0, file.ReadInteger(section, QStringLiteral("port"), 0));
        server.Trasport = file.ReadString(section, QStringLiteral("transport"), QString());
        server.username = file.ReadString(section, QStringLiteral("username"), QString()).trimmed();
        server.password = file.ReadString(section, QStringLiteral("password"), QString()).trimmed();
        servers.insert(section, server);
    }
    return servers;
}

void ApplyVideoOverrides(const QString& fileName, TZRTCVideoQualityParameter& parameter) {
    const IniFile file(fileName);
    const QString section = QStringLiteral("Video");
    const auto apply = [&](const char* key, int32_t& value) {
        const int configured = file.ReadInteger(section, QLatin1String(key), -1);
        if (configured >= 0)
            value = configured;
    };
    apply("MinFramerate", parameter.MinFramerate);
    apply("MaxFramerate", parameter.MaxFramerate);
    apply("StartBitRateBps", parameter.StartBitRate);
    apply("MaxBitRateBps", parameter.MaxBitRate);
    apply("MinBitRateBps", parameter.MinBitRate);
}

QString FileIgnoringCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

IceServerMap RequestIceServersToServer() {
    try {
        TRestThread thread(CT_TThreadOperation::oGetCoturnURLs);
        thread.Start();
        thread.WaitWithoutBlockingApp();
        if (thread.get_result())
            return thread.getCoturnList();
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RequestIceServersToServer] Err: ") + thread.getErrID() + QStringLiteral(" - ") +
                        thread.getErrDescr(),
                    true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RequestIceServersToServer]  Exception: ") + QString::fromUtf8(e.what()), true);
    }
    return {};
}

ClientRtcActivation::ClientRtcActivation(ClientRtcActivationParts parts) : FParts(std::move(parts)) {}

QString ClientRtcActivation::programFolder() const {
    if (!FParts.programFolder.isEmpty())
        return FParts.programFolder;
    return QFileInfo(ServerEndpoints::configFilePath()).absolutePath();
}

bool ClientRtcActivation::InitializeClientRTCConnection(bool ActivateRTCClient, bool DefaultRCServers, TVideoCodec VideoCodec) {
    TWebRtcClientVcl* client = FParts.rtcClient.get();
    if (!client || !client->ReadyForConnection())
        return false;
    if (ActivateRTCClient && client->Active())
        client->SetActive(false);
    bool result = false;
    try {
        GF_WriteLog(QStringLiteral("[InitializeClientRTCConnection] QUOL_SetVideoStreamingParameter "), false);
        QUOL_SetVideoStreamingParameter(VideoCodec);
        GF_WriteLog(QStringLiteral("[InitializeClientRTCConnection] QUOL_LoadIceServers "), false);
        QUOL_LoadIceServers(DefaultRCServers);
        result = true;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[InitializeClientRTCConnection] EX: ") + QString::fromUtf8(e.what()), false);
    }
    if (ActivateRTCClient) {
        GF_WriteLog(QStringLiteral("[InitializeClientRTCConnection]  rtcClient.Active "), false);
        client->SetActive(true);
        GF_WriteLog(QStringLiteral("[InitializeClientRTCConnection]  rtcClient end active "), false);
    }
    return result;
}

void ClientRtcActivation::QUOL_SetVideoStreamingParameter(TVideoCodec codec) {
    TZRTCVideoQualty quality = GV_IncomingVideoQuality.load();
    if (quality != VQ_NONE) {
        GF_WriteLog(QStringLiteral("[QUOL_SetVideoStreamingParameter]: init connection with received parameter "), false);
    } else {
        quality = FParts.ownVideoQuality ? FParts.ownVideoQuality() : VQ_NONE;
        GF_WriteLog(QStringLiteral("[QUOL_SetVideoStreamingParameter]: init connection with self parameter "), false);
    }
    TZRTCVideoQualityParameter parameter = VideoQualitySettings.getVideoParameters(quality);
    const QString settingsFile = FileIgnoringCase(programFolder(), QLatin1String(ServerConfig::kFileName));
    if (!settingsFile.isEmpty())
        ApplyVideoOverrides(settingsFile, parameter);

    TWebRtcClientVcl& client = *FParts.rtcClient;
    client.SetCameraId(kScreenCameraId);
    client.SetAudioSource(-1);
    client.SetVideoCallEnabled(true);
    client.SetAudioCallEnabled(false);
    TPeerConnectionConstraints peer = client.PeerConnectionConstraints();
    peer.ReceiveAudio = false;
    client.SetPeerConnectionConstraints(peer);
    client.SetVp8HardwareAcceleration(false);
    client.SetVideoCodec(codec);
    TVideoConstraints video = client.VideoConstraints();
    video.TakeRates(parameter);
    video.MaxWidth = GV_ScreenWidth.load();
    video.MaxHeight = GV_ScreenHeight.load();
    client.SetVideoConstraints(video);
}

IceServerMap ClientRtcActivation::QUOL_LoadIceServers(bool defaultServers) {
    IceServerMap servers;
    const QString ownFile = FileIgnoringCase(programFolder(), kIceServersFileName);
    if (!ownFile.isEmpty()) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.QUOL_LoadIceServers] load from personalized file "), false);
        servers = ReadIceServersFile(ownFile);
    } else {
        if (!defaultServers) {
            try {
                servers = FParts.requestIceServers ? FParts.requestIceServers() : RequestIceServersToServer();
            } catch (const std::exception& e) {
                GF_WriteLog(QStringLiteral("[TPrimaryForm.QUOL_LoadIceServers] EX:  ") + QString::fromUtf8(e.what()), true);
            }
        }
        if (servers.isEmpty())
            servers = GV_IceServers.get();
    }
    if (FParts.rtcClient)
        FParts.rtcClient->SetIceServers(ClientIceServers(servers));
    return servers;
}
