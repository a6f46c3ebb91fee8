// The web-API worker's token check: the operator account's token is reused while it is young
// enough, and renewed with the account's login otherwise; the request that follows goes to the
// account base with that token.

#include "server/rest_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"
#include "platform/clock.h"
#include "server/web_api_bases.h"

namespace {

// A token is renewed this long before its lifetime runs out.
constexpr int64_t kTokenMarginSeconds = 5;

const QString kTag = QStringLiteral("[TRestThread.ControlSessionTokenTH]");

// The stored current account ("name|encrypted password"), read through a connection of this
// thread's own.
QString StoredCurrentAccount() {
    const QString folder = GV_UserFolder.get();
    if (folder.isEmpty())
        return {};
    TDBUser database(folder);
    if (!database.ConnectDBNoCreate().isEmpty())
        return {};
    return database.GetConfigValueS(QStringLiteral("CurrentMA"));
}

// Whole seconds from `start` to now on the program's clock.
int64_t SecondsSince(TDateTime start) {
    return DateTimeToQDateTime(start).msecsTo(Clock::currentDateTime()) / 1000;
}

}  // namespace

std::pair<QString, QString> TRestThread::OperatorAccount() const {
    if (!_usernameM.isEmpty() && !_passwordM.isEmpty())
        return {_usernameM, _passwordM};
    const QString joined = _tempCurrentMA.isEmpty() ? StoredCurrentAccount() : _tempCurrentMA;
    const QString bar = QStringLiteral("|");
    return {GetDelimitedField(joined, bar, 0), GetDelimitedField(joined, bar, 1)};
}

bool TRestThread::ControlSessionTokenTH(TRestFunctions2_0& rest) {
    try {
        const auto [username, password] = OperatorAccount();
        const QString accountBase = WebApiAccountBase();
        if (username.isEmpty() || password.isEmpty() || accountBase.isEmpty()) {
            rest.setErrID(QStringLiteral("ACMNOTSET"));
            return false;
        }
        rest.SetHostURL(accountBase);
        if (_TokenRestApiInfo.sToken.isEmpty()) {
            GF_WriteLog(kTag + QStringLiteral(" token vuoto "), false);
            return LoginWithAccount(rest, username, DecryptWithMachineKey(password));
        }
        if (SecondsSince(_TokenRestApiInfo.dToken_start) >= _TokenRestApiInfo.iToken_expires - kTokenMarginSeconds) {
            GF_WriteLog(kTag + QStringLiteral(" token scaduto "), false);
            return LoginWithAccount(rest, username, DecryptWithMachineKey(password));
        }
        rest.setAccessTokenRestApi(_TokenRestApiInfo.sToken);
        rest.ITokenRestApi(_TokenRestApiInfo.iToken_expires);
        return true;
    } catch (const std::exception& error) {
        rest.setErrID(QStringLiteral("EX"));
        rest.setErrDescr(QString::fromUtf8(error.what()));
        return false;
    }
}

bool TRestThread::LoginWithAccount(TRestFunctions2_0& rest, const QString& username, const QString& password) {
    if (rest.TestLogin(username, password)) {
        GF_WriteLog(kTag + QStringLiteral(" testlogin ok "), false);
        KeepLogin(rest);
        return true;
    }
    GF_WriteLog(kTag + QStringLiteral(" testlogin ERR "), true);
    // "Require2FA" here tells the caller to ask for the account's second factor.
    _msg_err = rest.getErrDescr();
    _cookieNameRT = rest.CookieNameRF();
    _cookieValueRT = rest.CookieValueRF();
    return false;
}

void TRestThread::KeepLogin(TRestFunctions2_0& rest) {
    const TRestAccount& account = rest.Account();
    const TDateTime now = NowDateTime();
    _OperatorInfo.sOperatorRole = account._role;
    _OperatorInfo.sOperatorID = account._id_user;
    _OperatorInfo.sToken = rest.AccessTokenRestApi();
    _OperatorInfo.iToken_expires = rest.ITokenRestApi();
    _OperatorInfo.dToken_start = now;
    _OperatorInfo.sIdMasterAccout = account._id_master_accout;
    _OperatorInfo.ma_username = account._ma_username;
    _OperatorInfo.username = account._account_username;
    _OperatorInfo.firstname = account._firstname;
    _OperatorInfo.lastname = account._lastname;
    // The start goes with the new token: a token kept with the start of the one it replaced
    // would count as run out at the next check and log in again each time.
    _TokenRestApiInfo = {rest.AccessTokenRestApi(), rest.ITokenRestApi(), now};
}
