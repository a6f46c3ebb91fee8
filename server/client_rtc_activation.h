#pragma once
// Prepares the main window's real-time client before a host answers a controller: the media
// settings (a video preset, the [Video] overrides of "sConf.ini", the streamed monitor's size)
// and the relay servers, from the first of these sources that applies: "ICEServers.ini" beside
// the program (even when it lists none), the web API unless default servers are asked for, the
// program-wide relay-server dictionary.
//
// Threads: main thread (the web-API request runs the thread's events while it waits).

#include "foundation/custom_types.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class TWebRtcClientVcl;
struct TZRTCVideoQualityParameter;

using IceServerMap = QMap<QString, CT_IceServer>;

struct ClientRtcActivationParts {
    std::shared_ptr<TWebRtcClientVcl> rtcClient{};  // null: the native library did not load
    // The host's own quality option, used until a controller's "init" named one.
    std::function<TZRTCVideoQualty()> ownVideoQuality{};
    // The web API's relay servers; empty: RequestIceServersToServer.
    std::function<IceServerMap()> requestIceServers{};
    // The folder beside the program that may hold "ICEServers.ini" and "sConf.ini"; empty: the
    // executable's folder.
    QString programFolder{};
};

class ClientRtcActivation {
public:
    explicit ClientRtcActivation(ClientRtcActivationParts parts);

    // False, doing nothing, without the native library; false too when preparing failed (the
    // client is still activated when asked).
    bool InitializeClientRTCConnection(bool ActivateRTCClient, bool DefaultRCServers, TVideoCodec VideoCodec);
    void QUOL_SetVideoStreamingParameter(TVideoCodec codec);
    // Sets the client's relay servers and returns the entries they came from.
    IceServerMap QUOL_LoadIceServers(bool defaultServers);

private:
    QString programFolder() const;
    ClientRtcActivationParts FParts;
};

// `TType ":" URL [":" port] ["?transport=" Trasport]`.
QString IceServerUrl(const CT_IceServer& server);
// The entries of an "ICEServers.ini", keyed by section number; nothing when it lists none.
IceServerMap ReadIceServersFile(const QString& fileName);
// The [Video] overrides of an "sConf.ini": a value of 0 or more replaces the preset's.
void ApplyVideoOverrides(const QString& fileName, TZRTCVideoQualityParameter& parameter);
// The file of `folder` whose name equals `name` in any letter case; empty when there is none.
QString FileIgnoringCase(const QString& folder, const QString& name);
// One web-API request for the relay servers (oGetCoturnURLs); empty on a failure (logged).
IceServerMap RequestIceServersToServer();
