// TDBUser: session invitations received from other identifiers (InviteToSession), one row per
// sender, listed in the inbox until they expire. Expiries compare as "yyyymmddhhnnss" texts of
// local time: an invitation expiring in the current second is still valid.

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"

using namespace DbUserLog;
using namespace DbUserTime;

namespace {

const char kInsertInvitation[] =
    "INSERT INTO InviteToSession(id, code, note ,remoteIdFrom, dtScad, arrivalDate, viewed, allowFileSharing,  "
    "allowOnlyVieving, shareClipboard, needApprovation )  VALUES (:id, :code, :note, :remoteIdFrom, :dtScad, "
    ":arrivalDate, :viewed, :allowFileSharing,  :allowOnlyVieving,:shareClipboard,:needApprovation )";
const char kUpdateInvitation[] =
    "UPDATE InviteToSession  SET  id=:id,  code=:code,  note=:note , dtScad=:dtScad,  arrivalDate=:arrivalDate, "
    "viewed=:viewed,  allowFileSharing=:allowFileSharing,  allowOnlyVieving=:allowOnlyVieving,  "
    "shareClipboard=:shareClipboard,  needApprovation=:needApprovation  WHERE remoteIdFrom=:remoteIdFrom";
const char kInboxInvitations[] =
    "SELECT id,  code, note ,remoteIdFrom,arrivalDate,viewed,  allowFileSharing, allowOnlyVieving, shareClipboard, "
    "needApprovation  FROM InviteToSession WHERE dtScad > :dtScad AND viewed = 0";

InboxInvite InvitationOfRow(const SqlCipherQuery& row) {
    InboxInvite invite;
    invite.id = row.text("id");
    invite.code = row.text("code");
    invite.note = row.text("note");
    invite.remoteIdFrom = row.text("remoteIdFrom");
    const QString arrival = row.text("arrivalDate");
    if (!arrival.isEmpty() && arrival != QLatin1String("0"))
        invite.arrivalDate = CompactToDateTime(arrival, true);
    invite.viewed = static_cast<int32_t>(row.integer("viewed"));
    invite.allowFileSharing = row.text("allowFileSharing");
    invite.allowOnlyVieving = row.text("allowOnlyVieving");
    invite.shareClipboard = row.text("shareClipboard");
    invite.needApprovation = row.text("needApprovation");
    return invite;
}

}  // namespace

void TDBUser::RequireConnected() const {
    if (!IsOpen())
        throw SqlCipherError(21 /* SQLITE_MISUSE */, QStringLiteral("the database is not connected"));
}

// The count and the write share one immediate transaction, so that two connections storing an
// invitation of one sender at the same time cannot both insert it.
bool TDBUser::InsertInviteToSession(const SessionInvitation& invitation) {
    try {
        RequireConnected();
        RunInTransaction(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), [&] {
            SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) as N FROM InviteToSession WHERE "
                                                           "remoteIdFrom=:remoteIdFrom "));
            count.bind(":remoteIdFrom", invitation.remoteIdFrom);
            const qint64 rows = count.next() ? count.integer("N") : 0;
            SqlCipherQuery write(*dbRemote, QLatin1String(rows < 1 ? kInsertInvitation : kUpdateInvitation));
            write.bind(":id", invitation.id)
                .bind(":code", invitation.code)
                .bind(":note", invitation.note)
                .bind(":remoteIdFrom", invitation.remoteIdFrom)
                .bind(":dtScad", DateTimeToCompact(invitation.dtScad))
                .bind(":arrivalDate", NowStamp())
                .bind(":viewed", 0)
                .bind(":allowFileSharing", invitation.inv_AllowFileSharing)
                .bind(":allowOnlyVieving", invitation.inv_AllowOnlyVieving)
                .bind(":shareClipboard", invitation.inv_ShareClipboard)
                .bind(":needApprovation", invitation.inv_NeedApprovation)
                .execute();
        });
        return true;
    } catch (const std::exception& error) {
        Raised("InsertInviteToSession", error);
        return false;
    }
}

bool TDBUser::DeleteExpiredInvite() {
    try {
        GF_WriteLog(QStringLiteral("[TDBUser.DeleteExpiredInvite] before execute"), true);
        RequireConnected();
        SqlCipherQuery remove(*dbRemote, QStringLiteral("DELETE FROM InviteToSession WHERE dtScad < :dtScad "));
        remove.bind(":dtScad", NowStamp()).execute();
        return true;
    } catch (const std::exception& error) {
        Raised("DeleteExpiredInvite", error);
        return false;
    }
}

QList<InboxInvite> TDBUser::GetAllInboxInvite() {
    QList<InboxInvite> invitations;
    if (!IsOpen())
        return invitations;
    try {
        SqlCipherQuery query(*dbRemote, QLatin1String(kInboxInvitations));
        query.bind(":dtScad", NowStamp());
        while (query.next())
            invitations.append(InvitationOfRow(query));
    } catch (const std::exception& error) {
        Raised("GetAllInboxInvite", error);
    }
    return invitations;
}

int32_t TDBUser::CountNotViewedInvite() {
    if (!IsOpen()) {
        GF_WriteLog(QStringLiteral("[TDBUser.CountNotViewedInvite] db not connected "), false);
        return 0;
    }
    try {
        SqlCipherQuery count(*dbRemote, QStringLiteral("SELECT COUNT(*) AS N FROM InviteToSession WHERE viewed = 0 AND "
                                                       "dtScad > :dtScad "));
        count.bind(":dtScad", NowStamp());
        return count.next() ? static_cast<int32_t>(count.integer("N")) : 0;
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[TDBUser.CountNotViewedInvite] error "), error);
        return 0;
    }
}

bool TDBUser::UpdateInviteAsViewed(const QString& id) {
    return ExecuteForInvitation("UpdateInviteAsViewed", QStringLiteral("UPDATE InviteToSession SET viewed = 1 WHERE id = :id"), id);
}

bool TDBUser::DeleteInviteById(const QString& id) {
    return ExecuteForInvitation("DeleteInviteById", QStringLiteral("DELETE FROM InviteToSession WHERE id = :id"), id);
}

bool TDBUser::DeleteAllInvite() {
    return ExecuteForInvitation("DeleteAllInvite", QStringLiteral("DELETE FROM InviteToSession"), {});
}

bool TDBUser::ExecuteForInvitation(const char* operation, const QString& sql, const std::optional<QString>& id) {
    if (!IsOpen())
        return false;
    try {
        SqlCipherQuery statement(*dbRemote, sql);
        if (id)
            statement.bind(":id", *id);
        statement.execute();
        return true;
    } catch (const std::exception& error) {
        Raised(operation, error);
        return false;
    }
}
