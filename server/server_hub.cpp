#include "server/server_hub.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/system_information.h"
#include "server/connection_attempt_wake.h"
#include "server/network_functions.h"
#include "transport/webrtc_client_vcl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <exception>
#include <utility>

ServerHub::ServerHub(ServerHubParts parts)
    : FParts(std::move(parts)), FLink(new SignallingLink(static_cast<ISignallingLinkEvents&>(*this), FMainThread)) {
    if (!FParts.idleSeconds)
        FParts.idleSeconds = [] { return GetIdleSeconds(); };
}

ServerHub::~ServerHub() { FLink.reset(); }

QString ServerHub::signallingHost() const { return GV_WebSocketHost.get(); }

void ServerHub::setClientState(CT_TClientState state) {
    FClientState = state;
    FParts.window->updateAppState(state);
}

void ServerHub::StartSocketConnection() {
    if (!FParts.rtcClient || !FParts.rtcClient->ReadyForConnection()) {
        setClientState(CT_TClientState::DLLProblem);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.StartSocketConnection] - DLL problem "), true);
        return;
    }
    GF_WriteLog(QStringLiteral("[TPrimaryForm.StartSocketConnection] - InitializeWebSocketclientConnection "), false);
    InitializeWebSocketclientConnection();
}

bool ServerHub::InitializeWebSocketclientConnection() {
    try {
        QUrl url;
        url.setScheme(QStringLiteral("wss"));
        url.setHost(signallingHost());
        url.setPort(GV_WebSocketPort.load());
        url.setPath(GV_WebSocketPath.get());
        // The link resets its watchdog as it applies the settings.
        FLink->start({.url = url, .network = SharedNetworkSettings::forProgram()});
        return true;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[InitializeWebSocketclientConnection] EX ") + QString::fromUtf8(e.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[InitializeWebSocketclientConnection] EX unknown"), true);
    }
    return false;
}

void ServerHub::ResetWatchdog() { FLink->resetWatchdog(); }

void ServerHub::SendToSocketServer(const QString& msg) {
    if (msg.isEmpty())
        return;
    // An open viewer's host is only sent "init" again for the viewer's reconnection (a new
    // connection to it brings the viewer to the front instead).
    const QJsonObject frame = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (frame.value(QLatin1String("type")).toString() == QLatin1String("init")) {
        const QString target = frame.value(QLatin1String("to")).toString();
        const bool reconnection = FParts.viewerLinks && FParts.viewerLinks->HasViewer(target);
        std::lock_guard lock(FReconnectionLock);
        FReconnectingHost = reconnection ? target : QString();
    }
    FLink->send(msg);
}

void ServerHub::WebSocketConnect() {
    FDisconnected = false;
    FParts.window->showLinkProblem(TLinkProblem::None);
    QString user = QStringLiteral("SYSTEM");
    if (GV_MultiUser.load()) {
        user = GV_SessionUserName.get();
        GF_WriteLog(QStringLiteral("[WebSocketConnect] : user ") + user, false);
    } else {
        GF_WriteLog(QStringLiteral("[WebSocketConnect] : user SYSTEM"), false);
    }
    const QString frame = FParts.loginFrame ? FParts.loginFrame(user) : QString();
    if (frame.isEmpty()) {
        GF_WriteLog(QStringLiteral("[WebSocketConnect]: ERR Message login void "), true);
        return;
    }
    FLink->send(frame);
    GF_WriteLog(QStringLiteral("[WebSocketConnect]: Try to logon to the gateway ") + signallingHost(), false);
}

void ServerHub::WebSocketMessage(const QString& text) {
    if (text == QStringLiteral("IDNOTFOUND")) {
        GV_NewConnectionParam.update([](TNewConnectionParam& param) {
            param.Error = true;
            param.ErrorType = QStringLiteral("IDNOTFOUND");
        });
        NotifyConnectionAttempt();
        QString host;
        {
            std::lock_guard lock(FReconnectionLock);
            host = std::exchange(FReconnectingHost, QString());
        }
        // The viewer stops its attempts instead of retrying a host the service knows is offline.
        if (!host.isEmpty() && FParts.viewerLinks) {
            GF_WriteLog(QStringLiteral("[WebSocketMessage] : IDNOTFOUND for the reconnection to ") + host, false);
            FParts.viewerLinks->SendCommandToViewer(host, ViewerCommand::HostOffline);
        }
        return;
    }
    if (FParts.clientMessage)
        FParts.clientMessage(text);
}

void ServerHub::WebSocketDisconnect(int code) {
    FDisconnected = true;
    const QString host = signallingHost();
    GF_WriteLog(QStringLiteral("[WebSocketDisconnect]: DISCONNECTED from  ") + host, false);
    GV_OperatorInfo.update([](CT_TOperatorInfo& info) { info.Reset(); });
    if (FParts.window->action() != TUserFinality::ufClose) {
        FParts.window->ResetOperatorInfo();
        FParts.window->TextForLabelsAccount();
    }
    if (!NF_IsConnectedToInternet()) {
        dropSessionsOffline();
        return;
    }
    setClientState(CT_TClientState::Disconnected);
    // The peer connections no longer need the service: running sessions go on.
    TZRTCDesktopControl* control = FParts.desktopControl.get();
    if (control && control->Connected() && control->GetCountPeers() == 0) {
        GF_WriteLog(QStringLiteral("[WebSocketDisconnect]:RTCDesktopControl Disconnect "), false);
        control->Disconnect();
    }
    const QString where = QStringLiteral("[%1] ").arg(code) + host;
    if (FDisconnecting)
        GF_WriteLog(QStringLiteral("[WebSocketDisconnect]:Disconnected from the gateway  ") + where, false);
    else
        GF_WriteLog(QStringLiteral("[WebSocketDisconnect]:Connection lost from the gateway ") + where, true);
    FDisconnecting = false;
}

void ServerHub::dropSessionsOffline() {
    GF_WriteLog(QStringLiteral("[WebSocketDisconnect]: Lost Internet connection "), false);
    setClientState(CT_TClientState::NoInternet);
    FParts.window->CloseAllConrtolConnection(CT_TReasonsToDisconnect::toDisconnect);
    if (FParts.rtcClient && FParts.rtcClient->Active()) {
        GF_WriteLog(QStringLiteral("[WebSocketDisconnect]: rtcClient Active=false"), false);
        FParts.rtcClient->SetActive(false);
    }
    if (FParts.desktopControl)
        FParts.desktopControl->Disconnect();
}

void ServerHub::WebSocketError(const QString& text) {
    GF_WriteLog(QStringLiteral("[WebSocketError]: ") + text, true);
    // The link's own prefix of the certificate errors of a handshake.
    if (text.startsWith(QStringLiteral("TLS:")))
        FCertificateRefused = true;
}

void ServerHub::linkOpeningFailed() {
    FParts.window->showLinkProblem(FCertificateRefused ? TLinkProblem::CertificateRefused : TLinkProblem::Unreachable);
    FCertificateRefused = false;
}

void ServerHub::WebSocketBeforeHeartBeat() {
    if (GV_PreventSystemSleep.load() && FParts.idleSeconds() >= kIdleSecondsBeforeNudge)
        FParts.window->SimulateMouseActivity();
}

bool ServerHub::DisconnectFromGateway(CT_TReasonsToDisconnect reason) {
    using enum CT_TReasonsToDisconnect;
    FDisconnecting = true;
    try {
        const bool stopping = reason != toRefreshConnection && reason != toChangeServer;
        FTerminating = stopping;
        if (stopping) {
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: TerminateAllThread "), false);
            FParts.window->StopAllThreads();
        }
        if (FLink->isConnected())
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: WebSocket disconnect "), false);
        // Also while the watchdog is between tries: a link left for a reason stays down until
        // the next start.
        FLink->stop();
        if (stopping) {
            FParts.window->CloseAllConrtolConnection(reason);
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: CloseAllConrtolConnection %1").arg(int(reason)), false);
        } else if (reason == toChangeServer) {
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: toChangeServer done"), false);
        }
        if (stopping && FParts.rtcClient && FParts.rtcClient->Active()) {
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: RtcClient set active to false"), false);
            FParts.rtcClient->SetActive(false);
            GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: RtcClient set false"), false);
        }
        return true;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: EX ") + QString::fromUtf8(e.what()), true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[DisconnectFromGateway]: EX unknown"), true);
    }
    return false;
}

void ServerHub::ReconnectToSocketServer() {
    if (FLink->isConnected()) {
        const auto began = std::chrono::steady_clock::now();
        FLink->stop();
        FLink->waitUntilClosed(kReconnectWaitLimit);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        GF_WriteLog(QStringLiteral("[TTHConnectToSocektServer.Execute]: Disconnect from server in %1").arg(waited.count()),
                    false);
    }
    StartSocketConnection();
}
