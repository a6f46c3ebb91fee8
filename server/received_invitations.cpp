#include "server/received_invitations.h"

#include "foundation/language_lookup.h"
#include "foundation/outside_json_reader.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "server/connection_code_checks.h"
#include "server/connection_code_connect.h"
#include "server/invite_badge_request.h"

#include <QUuid>

namespace {

const QString kRelayWhere = QStringLiteral("[TPrimaryForm.DoOnPeerMessage2] ");

QString InviteText(const QString& id) {
    return LF_TradStrArgs(QStringLiteral("You have received an invite from @1"), {id});
}

// A peer may send only its own code.
bool IsSendersOwnCode(const ReceivedPeerMessage& message, const QString& id) {
    if (id == message.from)
        return true;
    GF_WriteLog(kRelayWhere + OutsideTextForLog(message.type, 40) + QStringLiteral(" from ") +
                    OutsideTextForLog(message.from, 40) + QStringLiteral(" dropped: the code names ") + id,
                true);
    return false;
}

// "1" only for "1": an option the sender left out or garbled is off.
QString OptionFlag(const ReceivedPeerMessage& message, const char* key) {
    return PayloadText(message, key) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

ReceivedInvitations::ReceivedInvitations(ReceivedInvitationsParts parts) : FParts(std::move(parts)) {}

void ReceivedInvitations::BindToRelay(PeerMessageRelayParts& parts) {
    parts.inviteToConnect = [this](const ReceivedPeerMessage& message) { InviteToConnect(message); };
    parts.inviteToSession = [this](const ReceivedPeerMessage& message) { InviteToSession(message); };
}

void ReceivedInvitations::InviteToConnect(const ReceivedPeerMessage& message) {
    const QString code = PayloadText(message, "code");
    if (code.isEmpty())
        return;
    const QString id = CheckInviteConnectionCODE(code);
    if (id.isEmpty() || !IsSendersOwnCode(message, id))
        return;
    RevertConnection(id, code);
}

void ReceivedInvitations::RevertConnection(const QString& ID, const QString& code) {
    FThreads.Launch([this, ID, code](std::stop_token) {
        FMailbox.Post([this, ID, code] { RevertOnMainThread(ID, code); });
    });
}

void ReceivedInvitations::RevertOnMainThread(const QString& ID, const QString& code) {
    GF_WriteLog(QStringLiteral("[TPrimaryForm.RevertConnection]  DisconnectControl "), false);
    FParts.window->DisconnectControl(ID, CT_TReasonsToDisconnect::toDisconnect);
    FParts.window->trayBalloon(ID, InviteText(ID));
    GF_WriteLog(QStringLiteral("[TPrimaryForm.RevertConnection] ConnectionWithConnectCODE "), false);
    ConnectionWithConnectCODE(*FParts.connection, code, QStringLiteral("0"));
}

void ReceivedInvitations::InviteToSession(const ReceivedPeerMessage& message) {
    const QString code = PayloadText(message, "code");
    if (code.isEmpty())
        return;
    const QString note = PayloadText(message, "note");
    if (note.size() > kMaxInvitationNoteChars) {
        GF_WriteLog(kRelayWhere + QStringLiteral("session_invite dropped: a note of ") + QString::number(note.size()) +
                        QStringLiteral(" characters"),
                    true);
        return;
    }
    TDBUser::SessionInvitation invitation{
        .id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
        .code = code,
        .note = note,
        .remoteIdFrom = QString(),
        .dtScad = 0,
        .inv_AllowFileSharing = OptionFlag(message, "AllowFileSharing"),
        .inv_AllowOnlyVieving = OptionFlag(message, "AllowOnlyVieving"),
        .inv_ShareClipboard = OptionFlag(message, "ShareClipboard"),
        .inv_NeedApprovation = OptionFlag(message, "NeedApprovation"),
    };
    invitation.remoteIdFrom = CheckConnectionCODE(code, invitation.dtScad);
    if (invitation.remoteIdFrom.isEmpty() || !IsSendersOwnCode(message, invitation.remoteIdFrom))
        return;
    GF_WriteLog(kRelayWhere + QStringLiteral("RECEIVED INVITE FROM ") + invitation.remoteIdFrom +
                    QStringLiteral(" AllowFileSharing ") + invitation.inv_AllowFileSharing +
                    QStringLiteral(" AllowOnlyVieving ") + invitation.inv_AllowOnlyVieving +
                    QStringLiteral(" ShareClipboard ") + invitation.inv_ShareClipboard +
                    QStringLiteral(" NeedApprovation ") + invitation.inv_NeedApprovation,
                false);
    if (!FParts.userDatabase || !FParts.userDatabase->InsertInviteToSession(invitation))
        return;
    FParts.window->trayBalloon(invitation.remoteIdFrom, InviteText(FormatIDRemote(invitation.remoteIdFrom)));
    RequestInviteBadgeCount();
}
