// TDBUser: the tokens the signalling service ("S") and the web API ("A") issue to this
// installation (Tokens), stored encrypted under the machine-bound key; one row per user name, in
// any letter case, and scope.

#include "foundation/db_user.h"
#include "foundation/db_user_support.h"
#include "foundation/sqlcipher_connection.h"
#include "foundation/string_encryption.h"
#include "platform/clock.h"

using namespace DbUserLog;
using namespace DbUserTime;

namespace {

// The user name as the engine's lower() folds it (ASCII letters only), so that the bound name and
// the stored one meet whatever other letters they hold.
QString EngineLower(const QString& text) {
    QString lowered = text;
    for (QChar& c : lowered) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lowered;
}

// The millisecond tick count of the monotonic clock, wrapping at 32 bits as the tick the stored
// validities were always counted in does.
int32_t TickCountPlus(int32_t milliseconds) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(milliseconds));
}

// Removes the user's earlier row of the scope, in any letter case. A failure is logged and the
// insert still runs: it fails on its own when the table is unusable.
void DeleteTokenRows(SqlCipherConnection& db, const QString& user, const QString& scope, const QString& caller) {
    try {
        SqlCipherQuery remove(db, QStringLiteral("DELETE FROM Tokens WHERE lower(Username)=:username AND Scope=:scope"));
        remove.bind(":username", EngineLower(user)).bind(":scope", scope).execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[%1] delete: ").arg(caller), error, false);
    }
}

const char kReadToken[] =
    "SELECT Token,Validity,dtStart FROM Tokens WHERE lower(Username)=:username AND Scope=:scope ORDER BY rowid DESC";

}  // namespace

// An earlier login in another letter case left a row of its own, which the reads (by the
// lower-cased name) would have found first: the old row goes whatever its case.
void TDBUser::InsertToken(const QString& user, const QString& token, int32_t expired_in, const QString& scope) {
    const int32_t validity = TickCountPlus(expired_in);
    if (!IsOpen())
        return;
    DeleteTokenRows(*dbRemote, user, scope, QStringLiteral("InsertToken"));
    try {
        SqlCipherQuery insert(*dbRemote, QStringLiteral("INSERT INTO Tokens(Username,Token,Validity,Scope) VALUES "
                                                        "(:username,:token,:validity,:scope)"));
        insert.bind(":username", user)
            .bind(":token", EncryptWithMachineKey(token))
            .bind(":validity", validity)
            .bind(":scope", scope)
            .execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[InsertToken] EX:"), error);
    }
}

void TDBUser::InsertTokenRestApi(const QString& user, const QString& token, int32_t expired_in, const QString& scope) {
    if (!IsOpen())
        return;
    DeleteTokenRows(*dbRemote, user, scope, QStringLiteral("InsertTokenRestApi"));
    try {
        SqlCipherQuery insert(*dbRemote, QStringLiteral("INSERT INTO Tokens(Username,Token,Validity,Scope,dtStart) VALUES "
                                                        "(:username,:token,:validity,:scope, :dtStart)"));
        insert.bind(":username", user)
            .bind(":token", EncryptWithMachineKey(token))
            .bind(":validity", expired_in)
            .bind(":scope", scope)
            .bind(":dtStart", NowStamp())
            .execute();
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[InsertTokenRestApi] EX:"), error);
    }
}

// A database written before the deletes ignored letter case may hold several rows: the newest is
// the last login's.
QString TDBUser::GetToken(const QString& user, const QString& scope) {
    if (!IsOpen())
        return {};
    try {
        SqlCipherQuery query(*dbRemote, QStringLiteral("SELECT Token FROM Tokens WHERE lower(Username)=:username AND "
                                                       "Scope=:scope ORDER BY rowid DESC"));
        query.bind(":username", EngineLower(user)).bind(":scope", scope);
        const QString stored = query.next() ? query.text("Token") : QString();
        return stored.isEmpty() ? QString() : DecryptWithMachineKey(stored);
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[GetToken] EX "), error, false);
        return {};
    }
}

CT_TTokenRestApiInfo TDBUser::GetTokenRestApi(const QString& user, const QString& scope) {
    CT_TTokenRestApiInfo info;
    if (!IsOpen())
        return info;
    try {
        SqlCipherQuery query(*dbRemote, QLatin1String(kReadToken));
        query.bind(":username", EngineLower(user)).bind(":scope", scope);
        if (!query.next())
            return info;
        const QString stored = query.text("Token");
        if (!stored.isEmpty())
            info.sToken = DecryptWithMachineKey(stored);
        if (info.sToken.isEmpty())
            return info;
        info.iToken_expires = static_cast<int32_t>(query.integer("Validity"));
        const QString start = query.text("dtStart");
        if (!start.isEmpty())
            info.dToken_start = CompactToDateTime(start, true);
    } catch (const std::exception& error) {
        Failure(QStringLiteral("[GetTokenRestApi] EX "), error, false);
    }
    return info;
}
