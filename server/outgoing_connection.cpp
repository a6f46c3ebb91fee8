#include "server/outgoing_connection.h"

#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "server/connection_attempt_wake.h"
#include "server/connection_code_checks.h"
#include "server/connection_code_connect.h"
#include "server/last_password_cache.h"
#include "server/outgoing_connection_texts.h"
#include "server/outgoing_connection_window.h"
#include "server/peer_message_envelope.h"
#include "server/remote_main_form.h"
#include "server/rest_thread.h"
#include "server/viewer_links.h"
#include "server/web_api_line.h"

#include <exception>
#include <utility>

namespace {

// The device a host is taken to be at the press, before the where-is-host call tells it: the viewer
// started then for another device is replaced once the answer is known.
const QString kDeviceAtPress = QStringLiteral("PC");

void Warn(IOutgoingConnectionWindow* window, const QString& text, int closeAfterMs = 0) {
    window->ShowWarning(LF_TradStr(text), closeAfterMs);
}

}  // namespace

OutgoingConnection::OutgoingConnection(OutgoingConnectionParts parts) : FParts(std::move(parts)) {}

void OutgoingConnection::BT_connettiClick() {
    IOutgoingConnectionWindow* window = FParts.window;
    window->SetHomeIdPrompt(LF_TradStr(QStringLiteral("Destination ID")), false);
    window->SetHomePasswordPrompt(QStringLiteral("Password"), false);
    window->SetHomeErrorLabel(QString());
    if (GF_IsValidConnectionString(window->HomeIdText())) {
        ConnectionWithConnectCODE(*this, QString(), QStringLiteral("0"));
        return;
    }
    const QString id = NineDigitTarget(window->HomeIdText());
    if (id.isEmpty()) {
        window->ClearHomeId();
        window->SetHomeIdPrompt(LF_TradStr(QStringLiteral("Wrong ID")), true);
        return;
    }
    if (window->IsControllingThisComputer(id)) {
        window->SetHomeErrorLabel(
            LF_TradStr(QStringLiteral("Unable to connect due to the remote client is connected to you to control")));
        return;
    }
    const QString typed = window->HomePasswordText();
    if (!typed.trimmed().isEmpty()) {
        if (typed.size() < 4) {
            window->ClearHomePassword();
            window->SetHomePasswordPrompt(LF_TradStr(QStringLiteral("At least 4 chars long")), true);
            window->FocusHomePassword();
            return;
        }
        ConnectToHost(QString(), QString(), QStringLiteral("0"), QString());
        return;
    }
    const QString waiting = GV_AutoConnectPassword;
    if (!waiting.isEmpty()) {
        SetLastHostPwd(id, waiting, QStringLiteral("1"));
        GV_AutoConnectPassword = QString();
        GF_WriteLog(QStringLiteral("[TPrimaryForm.BT_connettiClick] im connectiog to HOST: ") + id, false);
    }
    const QString cached = GetLastHostPwd(id);
    if (cached.isEmpty()) {
        window->SetHomePasswordPrompt(LF_TradStr(QStringLiteral("Password not set")), true);
        window->FocusHomePassword();
        return;
    }
    ConnectToHost(id, cached, QStringLiteral("1"), QString());
}

void OutgoingConnection::HostIdTyped(const QString& text) {
    WarmWebApiConnections();
    if (!GV_ConnectionAttemptInProgress && FParts.signallingConnected())
        FParts.viewerLinks->KeepAViewerWarm();
    const QString id = NineDigitTarget(text);
    if (id == FTypedHost || GV_ConnectionAttemptInProgress)
        return;  // an attempt under way owns its viewer
    if (!FTypedHost.isEmpty())
        FParts.viewerLinks->AttemptEnded(std::exchange(FTypedHost, QString()));
    if (id.isEmpty() || id == GV_IDRemote.get() || !FParts.signallingConnected() || FParts.viewerLinks->HasViewer(id))
        return;
    FTypedHost = id;
    FParts.viewerLinks->FetchRelayServers(id);
    FParts.viewerLinks->PrepareViewer({.hostId = id, .device = kDeviceAtPress, .videoQuality = QualitySetting()});
}

TZRTCVideoQualty OutgoingConnection::QualitySetting() const {
    return FParts.videoQualitySetting ? FParts.videoQualitySetting() : VQ_Medium;
}

void OutgoingConnection::CheckAndGetAutomaticConnect() {
    const QString target = GV_AutoConnectID;
    if (target.isEmpty() || GV_AutoConnectPassword.get().isEmpty())
        return;
    GF_WriteLog(QStringLiteral("[TTHUdateLabelConnectionState.UpdateStateLabel.CT_TClientState.Connected] - Automatic "
                               "Connection to HOST: ") +
                    target,
                true);
    FParts.window->SetHomeId(target);
    GV_AutoConnectID = QString();
    BT_connettiClick();
}

void OutgoingConnection::ConnectToHost(const QString& HostId, const QString& Pwd, const QString& Hashed_password,
                                       const QString& sender, const InviteOptions& options) {
    if (!FParts.window->CheckTokenExpiry()) {
        FParts.window->SetHomeErrorLabel(LF_TradStr(QStringLiteral(
            "Unable to connect because you did not provide the OTP (your account is protected by 2FA).")));
        return;
    }
    // A running attempt is refused before anything of it is touched: emptying its target and
    // error first would lose an answer already received and show the failure without an ID.
    if (GV_ConnectionAttemptInProgress) {
        Warn(FParts.window, QStringLiteral("You are already trying to connect with a device, please wait"), 3000);
        return;
    }
    const bool fromInvite = sender == QLatin1String("INVITE");
    if (fromInvite)
        GF_WriteLog(QStringLiteral("[TPrimaryForm.ConnectToHost] Invite from ") + HostId, false);
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
        if (fromInvite) {
            attempt.AllowFileSharing = options.AllowFileSharing;
            attempt.AllowOnlyVieving = options.AllowOnlyVieving;
            attempt.ShareClipboard = options.ShareClipboard;
            attempt.NeedApprovation = options.NeedApprovation;
        }
        attempt.FromInvite = fromInvite;
        attempt.IdTHost.clear();
        attempt.Password.clear();
        attempt.ErrorType.clear();
        attempt.Connected = false;
        attempt.Error = false;
    });
    if (RefusedBeforeStart(HostId))
        return;

    GV_ConnectionAttemptInProgress = true;
    const QString target = TargetOf(HostId);
    if (target.isEmpty()) {
        FParts.window->ShowWarning(LF_TradStrArgs(QStringLiteral("Invalid ID. Specifies a @1-digit numeric ID"),
                                                  {QStringLiteral("9")}),
                                   0);
        GV_ConnectionAttemptInProgress = false;
        return;
    }
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) { attempt.IdTHost = target; });
    if (IsArleadyConnectedToHost(target)) {
        GV_ConnectionAttemptInProgress = false;
        return;
    }
    const std::optional<QString> password = PasswordFor(Pwd, sender);
    if (!password || password->isEmpty()) {
        GV_ConnectionAttemptInProgress = false;
        return;
    }

    FParts.window->SetBusyCursor(true);
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) {
        attempt.ResponceReceived = false;
        attempt.SetErrorCode(QString());
        attempt.ErrorDescription.clear();
    });
    // Beside the where-is-host call rather than after it, once its request has left (a program
    // start is not quick): the viewer program starts and loads its real-time library while the
    // service answers, and its greeting carries the relay servers.
    // A viewer the ID box prepared for this host is taken as it is, with its relay servers.
    const auto prepareViewer = [&] {
        const QString typed = std::exchange(FTypedHost, QString());
        if (!typed.isEmpty() && typed != target)
            FParts.viewerLinks->AttemptEnded(typed);
        if (typed != target)
            FParts.viewerLinks->FetchRelayServers(target);
        FParts.viewerLinks->PrepareViewer({.hostId = target, .device = kDeviceAtPress, .videoQuality = QualitySetting()});
    };
    InvokeWhereIsHostSocketEndpoint(target, *password, Hashed_password, QString(), prepareViewer);
    if (GV_NewConnectionParam.get().ErrorType != QLatin1String("MFA_REQUIRED") ||
        PassSecondFactor(HostId, *password, Hashed_password, sender, target))
        ParseWhereIsHostResponse(target, *password, Hashed_password);
    FParts.window->SetBusyCursor(false);
}

bool OutgoingConnection::RefusedBeforeStart(const QString& HostId) {
    if (!FParts.signallingConnected()) {
        Warn(FParts.window, QStringLiteral("You are not connected with the server"));
        return true;
    }
    const QString ownId = GV_IDRemote;
    if (RemoveBlanks(FParts.window->HomeIdText()) == ownId || HostId == ownId) {
        Warn(FParts.window, QStringLiteral("You cannot connect with yourself"));
        return true;
    }
    return false;
}

QString OutgoingConnection::TargetOf(const QString& HostId) {
    const QString given = NineDigitTarget(HostId);
    return given.isEmpty() ? NineDigitTarget(FParts.window->HomeIdText()) : given;
}

std::optional<QString> OutgoingConnection::PasswordFor(const QString& Pwd, const QString& sender) {
    if (!Pwd.isEmpty())
        return Pwd;
    if (sender == QLatin1String("TFRHistory"))
        return FParts.window->AskHostPassword();
    return FParts.window->HomePasswordText();
}

bool OutgoingConnection::PassSecondFactor(const QString& HostId, const QString& password, const QString& hashed,
                                          const QString& sender, const QString& target) {
    bool previousInvalid = false;
    GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
        previousInvalid = attempt.PrevErrorType == QLatin1String("MFA_INVALID");
        attempt.PrevErrorType.clear();
    });
    const std::optional<QString> code = FParts.window->AskVerificationCode(previousInvalid);
    if (!code) {
        FParts.viewerLinks->AttemptEnded(target);
        GV_ConnectionAttemptInProgress = false;
        return false;
    }
    QString token;
    if (!code->isEmpty()) {
        const TNewConnectionParam attempt = GV_NewConnectionParam;
        token = InvokeApiTokenOtp(*code, attempt.Remote_Pc_id, attempt.Remote_Pc_Guid);
        if (token.isEmpty()) {
            GV_NewConnectionParam.update([](TNewConnectionParam& current) {
                current.ErrorType = QStringLiteral("MFA_INVALID");
                current.PrevErrorType = QStringLiteral("MFA_INVALID");
            });
            GV_ConnectionAttemptInProgress = false;
            ConnectToHost(HostId, password, hashed, sender);
            return false;
        }
    }
    InvokeWhereIsHostSocketEndpoint(target, password, hashed, token);
    return true;
}

void OutgoingConnection::InvokeWhereIsHostSocketEndpoint(const QString& target, const QString& password,
                                                         const QString& hashed, const QString& otp_token,
                                                         const std::function<void()>& whileAsking) {
    try {
        TRestThread worker(oWhereIsHost);
        worker.SetIdTargetRemote(target);
        worker.SetPwdTargetRemote(password);
        worker.setRemoteGuid(GV_GuidRemote);
        worker.setHashedPassword(hashed);
        worker.OtpToken(otp_token);
        worker.Start();
        if (whileAsking)
            whileAsking();
        worker.WaitWithoutBlockingApp();
        if (worker.get_result()) {
            GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
                attempt.SetErrorCode(worker.getErrID());
                attempt.ErrorDescription = worker.getErrDescr();
                attempt.Warning = worker.getWarning();
                attempt.Hashed_Password = hashed;
                attempt.IdTHost = target;
                attempt.Password = password;
                attempt.Device = worker.GetHostDevice();
                attempt.Remote_Version = worker.GetVersionRemote();
                attempt.Remote_Pc_Guid = worker.RemotePcGuId();
                attempt.Remote_Pc_id = worker.RemotePcID();
                attempt.isOnBook = worker.getIsOnBook() == QLatin1String("0");
            });
            return;
        }
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InvokeWhereIsHostSocketEndpoint] oWhereIsHost rest_thread.get_result "
                                   "http error: ") +
                        worker.getErrID() + QStringLiteral(" - ") + worker.getErrDescr(),
                    true);
        GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
            attempt.SetErrorCode(worker.getErrID());
            attempt.ErrorDescription = worker.getErrDescr();
            attempt.Error = true;
        });
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        GF_WriteLog(QStringLiteral("[TPrimaryForm.InvokeWhereIsHostSocketEndpoint] oWhereIsHost Exception: ") + message,
                    true);
        GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) {
            attempt.SetErrorCode(QStringLiteral("EX: "));
            attempt.ErrorDescription = message;
        });
    }
}

QString OutgoingConnection::InvokeApiTokenOtp(const QString& otp_code, const QString& remote_pc_id,
                                              const QString& remote_pc_guid) {
    TRestThread worker(oOtpTokenMFA);
    worker.SetDeviceGuid(remote_pc_guid);
    worker.SetIdRemote(remote_pc_id);
    worker.Otp(otp_code);
    worker.Start();
    worker.WaitWithoutBlockingApp();
    return worker.get_result() ? worker.OtpToken() : QString();
}

void OutgoingConnection::ParseWhereIsHostResponse(const QString& target, const QString& password,
                                                  const QString& hashed) {
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    if (!attempt.Error) {
        InitConnection(attempt.IdTHost, attempt.Device, attempt.Remote_Version);
        FParts.window->ClearHomePassword();
        SetLastHostPwd(target, password, hashed);
        return;
    }
    GF_WriteLog(QStringLiteral("[Mainform.ConnectToHost] ") + attempt.ErrorType + QStringLiteral(" : ") +
                    attempt.ErrorDescription,
                false);
    FParts.viewerLinks->AttemptEnded(target);
    FParts.window->ShowWarning(WhereIsHostFailureText(attempt.ErrorType, attempt.ErrorDescription), 0);
    GV_ConnectionAttemptInProgress = false;
}

void OutgoingConnection::InitConnection(const QString& id, const QString& device_host, const QString& VersionRemote) {
    GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.Connected = false; });
    GV_LastPeer = QString();
    FAbort = false;
    GF_WriteLog(QStringLiteral("[TPrimaryForm.InitConnection] id: ") + id + QStringLiteral(" device: ") + device_host,
                false);
    const TZRTCVideoQualty quality = ChooseVideoQuality(device_host, QualitySetting(), VersionRemote);
    // The host answers "init" with its offer a few hundred milliseconds later: the viewer program
    // that will take it starts meanwhile instead of after it.
    FParts.viewerLinks->PrepareViewer({.hostId = id, .device = device_host, .videoQuality = quality});
    ConnectionAttemptParts parts{
        .answer = [this](const QString& host, TZRTCVideoQualty q) { Answer(host, q); },
        .showFailure = [window = FParts.window](const QString& message) { window->ShowConnectionFailure(message); },
        .closeProgress = [window = FParts.window] { window->CloseProgressDialog(); },
        .abort = &FAbort,
    };
    // Behind the previous attempt, whose last steps (it clears the in-progress flag last but one)
    // may still run when a new one may start.
    FAttempts.post([id, device_host, quality, parts] { RunConnectionAttempt(id, device_host, quality, parts); });
    FParts.window->RunProgressDialog(id);
}

void OutgoingConnection::Abort() {
    FAbort = true;
    NotifyConnectionAttempt();
}

void OutgoingConnection::Answer(const QString& id, TZRTCVideoQualty VQuality) {
    GF_WriteLog(QStringLiteral("[Answer] : ") + id, false);
    FParts.hub->SendToSocketServer(PrepareJSONMessage(
        {.peer = id, .type = QStringLiteral("init"), .videoSetting = InitVideoSettingName(VQuality)}));
}

bool OutgoingConnection::IsArleadyConnectedToHost(const QString& idHost) {
    const QString id = NineDigitTarget(idHost);
    return !id.isEmpty() && FParts.viewerLinks->HasViewer(id) && FParts.viewerLinks->ShowViewer(id);
}
