#pragma once
// The dispatcher of the signalling service's frames (ClientMessage): relayed peer messages go on
// to the relay, the login and account answers set this computer's identity and operator session,
// notifications keep the address-book list, and server commands reach the window. The records
// it writes are program-wide snapshots (GV_OperatorInfo, GV_TokenRestApiInfo, GV_InAddressBooks,
// GV_IceServers, GV_LatestVersion), each replaced in one assignment, because worker threads read
// them without asking the main thread.
//
// Threads: main thread only, one frame at a time.

#include "server/identity_stores.h"
#include "server/remote_main_form.h"
#include "server/server_frame_reader.h"
#include "server/server_messages_window.h"

#include <QString>
#include <functional>
#include <memory>

class TWebRtcClientVcl;
class TZRTCDesktopControl;

struct ServerMessagesParts {
    IServerMessagesWindow* window = nullptr;  // required
    IRemoteMainForm* hub = nullptr;           // required: sends, leaving the gateway
    std::function<void()> resetWatchdog{};    // required
    // Where the identifier and the tokens are kept (the main thread's stores). In a multi-user
    // remote session the hand-off file belongs to the console side and is not written. Required.
    const IdentityStores* stores = nullptr;
    std::shared_ptr<TWebRtcClientVcl> rtcClient{};
    std::shared_ptr<TZRTCDesktopControl> desktopControl{};
    // InitializeClientRTCConnection(activation, defaultServers, codec); empty: nothing.
    std::function<void(bool activation, bool defaultServers)> initializeClientRtc{};
    // The relay of peer messages (DoOnPeerMessage); empty: dropped.
    std::function<void(const QString& text)> peerMessage{};
    // The end of the process for "terminate"; empty: AppExit.
    std::function<void(int code)> exitProcess{};
};

class ServerMessages {
public:
    explicit ServerMessages(ServerMessagesParts parts);

    void ClientMessage(const QString& text);
    void ExecuteServerCommand(const ServerFrame& frame);

    // ResetOperatorInfo of the program-wide record: texts emptied, expiry 0, start now.
    static void ResetOperatorInfo();
    // The own identifier and remote GUID in the configuration (`ID`, `guid_remote`).
    void SaveIDAndGuid();
    // Section "ZOV" of the hand-off file, encrypted with the machine key; other sections kept.
    void SetRemoteIDAndGUID_InIniPerZOV();
    // Whether the last login answer asked for a settings save (`_modified`).
    bool modified() const { return FModified; }
    void setModified(bool modified) { FModified = modified; }

private:
    void LoginAnswerReceived(const ServerFrame& frame);
    void AccountAnswerReceived(const ServerFrame& frame);
    void NotificationReceived(const ServerFrame& frame);
    void ApplyIdentity(const SignallingLoginAnswer& answer);
    void ApplyOperatorSession(const SignallingOperatorAnswer& answer);
    void ApplyIceServers(const SignallingLoginAnswer& answer);
    void PrepareHostSide();
    void SendToControllers(const QString& text);

    ServerMessagesParts FParts;
    bool FModified = true;
};
