#include "server/server_messages.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "foundation/ini_file.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "server/network_functions.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

#include <thread>

namespace {

constexpr int32_t kDefaultTokenValidity = 604800;  // a week, when the service names none
constexpr int kControllerNoticeTimeoutMs = 3000;
// Lets the link's closing frame leave before the pipe bridge and the process go.
constexpr std::chrono::milliseconds kTerminateCloseWait{100};

bool IsLoginAnswer(const ServerFrame& frame, const char* type) {
    return frame.text("msg") == QLatin1String("response") && frame.text("type") == QLatin1String(type);
}

QString PlainJsonForLog(const ServerFrame& frame) {
    return QString::fromStdString(frame.object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

ServerMessages::ServerMessages(ServerMessagesParts parts) : FParts(std::move(parts)) {}

void ServerMessages::ClientMessage(const QString& text) {
    const std::optional<ServerFrame> frame = ReadServerFrame(text);
    if (!frame)
        return;
    const QString msg = frame->text("msg");
    if (msg == QLatin1String("message")) {
        GV_LastMessageTime = NowDateTime();
        if (FParts.peerMessage)
            FParts.peerMessage(text);
    } else if (IsLoginAnswer(*frame, "login")) {
        LoginAnswerReceived(*frame);
    } else if (IsLoginAnswer(*frame, "updatelogin")) {
        AccountAnswerReceived(*frame);
    } else if (msg == QLatin1String("notification")) {
        NotificationReceived(*frame);
    }
    if (frame->has("cmd"))
        ExecuteServerCommand(*frame);
}

void ServerMessages::ResetOperatorInfo() {
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) {
        const bool admin = info.bOperatorIsAdmin;
        info.Reset();
        info.bOperatorIsAdmin = admin;
        info.dToken_start = NowDateTime();
    });
}

void ServerMessages::LoginAnswerReceived(const ServerFrame& frame) {
    GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
    const SignallingLoginAnswer answer = ReadSignallingLoginAnswer(frame);
    if (!answer.authorized)
        return;
    if (!answer.idRemote.isEmpty()) {
        ApplyIdentity(answer);
        if (answer.yourIp)
            GV_ComputerInfo.update([&](CT_ComputerInfo& info) { info.Ip = *answer.yourIp; });
        if (!answer.operatorAnswer.accessToken.isEmpty())
            ApplyOperatorSession(answer.operatorAnswer);
        GV_InAddressBooks = answer.addressBooks;
        FParts.window->populateScrollBoxAddressBookRelation();
        ApplyIceServers(answer);
        if (answer.latestVersion)
            GV_LatestVersion = *answer.latestVersion;
        if (GV_StartedAsService.load() || GV_LatestVersion.get().Priority == 0)
            PrepareHostSide();
        FParts.window->refreshAccountAndLabels();
    }
    FModified = false;
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ClientMessage]: Reset"), false);
    FParts.resetWatchdog();
}

void ServerMessages::ApplyIdentity(const SignallingLoginAnswer& answer) {
    const QString ownId = GV_IDRemote;
    if (ownId.isEmpty() || ownId != answer.idRemote || answer.guidRemote != GV_GuidRemote.get()) {
        GV_IDRemote = answer.idRemote;
        GV_GuidRemote = answer.guidRemote;
        SaveIDAndGuid();
    }
    SetRemoteIDAndGUID_InIniPerZOV();
}

void ServerMessages::SaveIDAndGuid() {
    const QString id = GV_IDRemote;
    bool numeric = false;
    const int number = id.toInt(&numeric);
    TDBUser* store = FParts.stores->sessionScoped();
    if (!store)
        return;
    store->SetConfigValue(QStringLiteral("ID"), id, numeric ? number : -1);
    store->SetConfigValue(QStringLiteral("guid_remote"), GV_GuidRemote, 0);
}

void ServerMessages::SetRemoteIDAndGUID_InIniPerZOV() {
    if (FParts.stores->multiUserRemoteSession())
        return;
    try {
        IniFile file(GV_ConsoleIniPath);
        const QString section = QStringLiteral("ZOV");
        bool written = file.WriteString(section, QStringLiteral("ZOVIDR"), EncryptWithMachineKey(GV_IDRemote));
        written = file.WriteString(section, QStringLiteral("ZOVGUIDR"), EncryptWithMachineKey(GV_GuidRemote)) && written;
        written = file.WriteString(section, QStringLiteral("ZOVGUIDD"), EncryptWithMachineKey(GV_Device_GUID)) && written;
        if (!written)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.SetRemoteIDAndGUID_InIniPerZOV] - error writing ") + file.FileName(), true);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SetRemoteIDAndGUID_InIniPerZOV] - error ") + QString::fromUtf8(e.what()), true);
    }
}

void ServerMessages::ApplyOperatorSession(const SignallingOperatorAnswer& answer) {
    try {
        const QString user = GV_OperatorUser;
        TDBUser* tokens = FParts.stores->machine();
        int32_t validity = kDefaultTokenValidity;
        if (answer.expiresInGiven) {
            validity = answer.expiresIn;
            if (validity > 0 && tokens && tokens->GetToken(user, QStringLiteral("S")) != answer.accessToken)
                tokens->InsertToken(user, answer.accessToken, validity, QStringLiteral("S"));
        }
        if (tokens)
            GV_TokenRestApiInfo = tokens->GetTokenRestApi(user, QStringLiteral("A"));
        CT_TOperatorInfo info = GV_OperatorInfo;
        info.sOperatorRole = answer.roles;
        info.sOperatorID = answer.idUser;
        info.sToken = answer.accessToken;
        info.iToken_expires = validity;
        info.dToken_start = NowDateTime();
        info.sIdMasterAccout = answer.idMasterAccount;
        info.ma_username = answer.maUsername;
        info.username = answer.username;
        info.firstname = answer.firstname;
        info.lastname = answer.lastname;
        GV_OperatorInfo = info;
    } catch (const std::exception&) {
        // The operator session is a convenience of the login; the rest of the answer still applies.
    }
}

void ServerMessages::ApplyIceServers(const SignallingLoginAnswer& answer) {
    if (!answer.iceServersGiven || GV_CustomIceServers.load())
        return;
    const QString relayHost = NF_GetServerAddress(QStringLiteral("COTURN"));
    GF_WriteLog(QStringLiteral("[TPrimaryForm.ClientMessage] : search for coturn server ") + relayHost, false);
    // A server of one's own (named by "SConf.ini") names the relay it runs after itself, with
    // credentials made for this login.
    const QString signallingHost = GV_WebSocketHost;
    QMap<QString, CT_IceServer> servers;
    for (const CT_IceServer& server : answer.iceServers)
        if (server.URL == relayHost || server.URL.compare(signallingHost, Qt::CaseInsensitive) == 0)
            servers.insert(server.id, server);  // a later element of the same id replaces the earlier
    GV_IceServers = servers;
}

void ServerMessages::PrepareHostSide() {
    if (FParts.rtcClient && !FParts.rtcClient->Active() && FParts.initializeClientRtc) {
        const QString host = GV_WebSocketHost;
        FParts.initializeClientRtc(false, host != Deployment::endpoints().globalSignallingHost);
    }
    if (FParts.desktopControl) {
        FParts.desktopControl->SetID(GV_IDRemote);
        if (!FParts.desktopControl->Connected()) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.ClientMessage]: RTCDesktopControl Connect"), false);
            FParts.desktopControl->Connect();
        }
    }
    FParts.window->updateAppState(CT_TClientState::Connected);
}

void ServerMessages::AccountAnswerReceived(const ServerFrame& frame) {
    if (frame.has("your_ip")) {
        const QString ip = frame.text("your_ip");
        GV_ComputerInfo.update([&](CT_ComputerInfo& info) { info.Ip = ip; });
    }
    try {
        ResetOperatorInfo();
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{};
        const SignallingOperatorAnswer answer = ReadOperatorAnswer(frame);
        const QString refused = FParts.window->useMasterAccountSwitch() ? QStringLiteral("KO") : QStringLiteral("VOID");
        if (answer.accessToken.isEmpty()) {
            FParts.window->ShowAccountVerified(refused);
        } else {
            FParts.window->ShowAccountVerified(answer.roles.isEmpty() ? refused : QStringLiteral("OK"));
            ApplyOperatorSession(answer);
        }
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.ClientMessage] : error in update login ") + QString::fromUtf8(e.what()), false);
    }
    FParts.window->refreshAccountAndLabels();
}

void ServerMessages::NotificationReceived(const ServerFrame& frame) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.clientmessage] - notification ") + PlainJsonForLog(frame), false);
    const QString type = frame.text("type");
    const QString from = frame.text("from");
    if (type == QLatin1String("hostinbook")) {
        FParts.window->trayBalloon(from, QStringLiteral("Added in address book of %1").arg(from));
        GF_WriteLog(QStringLiteral("[ClientMessage]: notification hostinbook: ") + from, false);
        const CT_inAddresBookEl book{from, frame.text("id_master_account"), QString()};
        GV_InAddressBooks.update([&](QList<CT_inAddresBookEl>& books) { books.append(book); });
        FParts.window->populateScrollBoxAddressBookRelation();
    } else if (type == QLatin1String("remfrombook")) {
        if (from.isEmpty())
            return;
        GV_InAddressBooks.update([&](QList<CT_inAddresBookEl>& books) {
            for (qsizetype index = books.size() - 1; index >= 0; --index)
                if (books[index].id == from) {
                    books.removeAt(index);
                    break;
                }
        });
        FParts.window->populateScrollBoxAddressBookRelation();
        SendToControllers(EncodePeerMessage(peer_message::AddressBookRemoved{from}));
    } else if (type == QLatin1String("addtobook")) {
        const QString idRemote = frame.text("id_remote");
        if (!frame.text("error").isEmpty())
            FParts.window->addToBookFailed(idRemote);
        else if (frame.text("result") == QLatin1String("ok"))
            FParts.window->addedToBook(idRemote);
    }
}

void ServerMessages::SendToControllers(const QString& text) {
    if (!FParts.desktopControl)
        return;
    for (const IControlPCPtr& control : FParts.desktopControl->GetControls().ToArray()) {
        uint64_t channel = 0;
        FParts.desktopControl->SecureSendPackToPeer(control->GetIdRemote(), PkT_TXT, text, channel, false, QByteArray(),
                                                    kControllerNoticeTimeoutMs);
    }
}

void ServerMessages::ExecuteServerCommand(const ServerFrame& frame) {
    const QString verb = frame.text("cmd");
    FParts.window->trayBalloon(QString(), QStringLiteral("Cmd %1 received").arg(verb));
    if (verb == QLatin1String("disconnect")) {
        GF_WriteLog(QStringLiteral("[PrimaryForm.ClientMessage] command disconnect"), false);
        FParts.window->disconnectViewersOnNotice();
    } else if (verb == QLatin1String("terminate")) {
        if (FParts.hub)
            FParts.hub->DisconnectFromGateway(CT_TReasonsToDisconnect::toDisconnect);
        std::this_thread::sleep_for(kTerminateCloseWait);  // the command's own pause: paces, waits for no state
        GF_ClosePipe();
        if (FParts.exitProcess)
            FParts.exitProcess(0);
        else
            AppExit(0);  // drains the logs first
    } else if (verb == QLatin1String("update") || verb == QLatin1String("uninstall")) {
        if (verb == QLatin1String("update"))
            GF_WriteLog(QStringLiteral("[PrimaryForm.ClientMessage] client received update command"), false);
        FParts.window->runServerCommand(verb);
    }
}
