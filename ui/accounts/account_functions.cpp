#include "ui/accounts/account_functions.h"

#include "foundation/custom_types.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"
#include "mainform/status_role.h"
#include "platform/clock.h"
#include "server/rest_thread.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/accounts/verification_code_prompt.h"

#include <optional>

namespace {

// The cookie pair a login that asked for the second factor handed over; main thread only.
struct SecondFactorCookie {
    QString name, value;
} FCookie;

const QString kSecondFactorInstruction =
    QStringLiteral("Account requires 2FA authentication. Please enter the verification code.");
// A token is renewed this long before its validity runs out.
constexpr int64_t kRenewalMarginSeconds = 3600;

void RunAndWait(TRestThread& worker) {
    worker.Start();
    worker.WaitWithoutBlockingApp();
}

int64_t SecondsSince(TDateTime start) { return DateTimeToQDateTime(start).msecsTo(Clock::currentDateTime()) / 1000; }

// The code the user confirmed; nothing when cancelled or confirmed empty.
std::optional<QString> AskSecondFactorCode() {
    std::optional<QString> code = AskVerificationCode(LF_TradStr(kSecondFactorInstruction));
    if (code && code->isEmpty())
        return std::nullopt;
    return code;
}

int SecondFactorLogin(const TRestThread& login) {
    FCookie = {login.CookieNameRT(), login.CookieValueRT()};
    const std::optional<QString> code = AskSecondFactorCode();
    if (!code) {
        GF_WriteLog(QStringLiteral("[MAF_TestMasterAccount] OTP Annullato dall'utente"), true);
        return kAccountTestCodeCancelled;
    }
    if (!MAF_InvokeApiTokenOtpLogin(*code)) {
        GF_WriteLog(QStringLiteral("[MAF_TestMasterAccount] OTP non valido"), true);
        return kAccountTestWrongCode;
    }
    MAF_manageTokenForAddressBook(QString(), 0, login.get_OperatorInfo(), false);
    return 200;
}

}  // namespace

QString MAF_CookieName() { return FCookie.name; }
QString MAF_CookieValue() { return FCookie.value; }

int MAF_TestMasterAccount(const QString& UserName, const QString& EncryptedPassword) {
    FCookie = {};
    try {
        TRestThread login(oTestLogin);
        login.set_usernameM(UserName);
        login.set_passwordM(EncryptedPassword);
        RunAndWait(login);
        const int status = login.GetstatusCode();
        if (status != 200)
            return status;
        if (login.getErrID() == QLatin1String("Require2FA"))
            return SecondFactorLogin(login);
        // A 200 that brought no token (a refusal in "message", an answer that could not be read)
        // is no login: counted as accepted it would save the account and leave nobody logged in.
        const CT_TTokenRestApiInfo token = login.GetTokenRestApiInfo();
        if (!login.get_result() || token.sToken.isEmpty()) {
            GF_WriteLog(QStringLiteral("[MAF_TestMasterAccount] login answer without a token: ") + login.getErrID() +
                            QLatin1Char(' ') + login.getErrDescr(),
                        true);
            return kAccountTestFailed;
        }
        MAF_manageTokenForAddressBook(token.sToken, token.iToken_expires, login.get_OperatorInfo(), true);
        return 200;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_TestMasterAccount] ex: ") + CurrentExceptionText(), true);
        return kAccountTestFailed;
    }
}

bool MAF_InvokeApiTokenOtpLogin(const QString& Code) {
    try {
        TRestThread login(oOtpTokenMFALogin);
        login.CookieNameRT(FCookie.name);
        login.CookieValueRT(FCookie.value);
        login.Otp(Code);
        RunAndWait(login);
        const CT_TTokenRestApiInfo token = login.GetTokenRestApiInfo();
        if (!login.get_result() || token.sToken.isEmpty()) {
            GF_WriteLog(QStringLiteral("[MAF_InvokeApiTokenOtpLogin] OTP login refused ") + login.get_msg_err(), true);
            return false;
        }
        GF_WriteLog(QStringLiteral("[MAF_InvokeApiTokenOtpLogin] OTP login accepted"), false);
        GV_TokenRestApiInfo = CT_TTokenRestApiInfo{token.sToken, token.iToken_expires, NowDateTime()};
        const CT_TOperatorInfo signedIn = login.get_OperatorInfo();
        if (!signedIn.sToken.isEmpty())
            GV_OperatorInfo = signedIn;
        return true;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_InvokeApiTokenOtpLogin] EX ") + CurrentExceptionText(), true);
        return false;
    }
}

void MAF_manageTokenForAddressBook(QString Token, int Validity, const CT_TOperatorInfo& Operator, bool Publish) {
    try {
        if (Token.isEmpty()) {
            const CT_TTokenRestApiInfo cached = GV_TokenRestApiInfo.get();
            Token = cached.sToken;
            Validity = cached.iToken_expires;
        }
        const QString user =
            (Operator.username.isEmpty() ? GV_OperatorInfo.get().username : Operator.username).toLower();
        TDBUser* machine = GV_SystemDB.load();
        if (!machine)
            return;
        if (machine->GetToken(user, kAddressBookTokenScope) == Token) {
            GF_WriteLog(QStringLiteral("[MAF_manageTokenForAddressBook] same token "), false);
            return;
        }
        if (Validity <= 0)
            return;
        machine->InsertTokenRestApi(user, Token, Validity, kAddressBookTokenScope);
        if (!Publish)
            return;
        GV_TokenRestApiInfo = machine->GetTokenRestApi(user, kAddressBookTokenScope);
        GV_OperatorInfo = Operator;
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_manageTokenForAddressBook] EX ") + CurrentExceptionText(), true);
    }
}

bool MAF_Manage2FAForAddressBook(const QString& CookieName, const QString& CookieValue) {
    try {
        FCookie = {CookieName, CookieValue};
        const std::optional<QString> code = AskSecondFactorCode();
        if (!code) {
            GF_WriteLog(QStringLiteral("[MAF_Manage2FAForAddressBook] - OTP Annullato dall'utente "), true);
            return false;
        }
        return MAF_InvokeApiTokenOtpLogin(*code);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_Manage2FAForAddressBook] error ") + CurrentExceptionText(), true);
        return false;
    }
}

bool MAF_CheckTokenExpiry() {
    if (!GF_OperatorLoggedIn())
        return true;
    const CT_TTokenRestApiInfo cached = GV_TokenRestApiInfo.get();
    const bool renew =
        cached.sToken.isEmpty() || SecondsSince(cached.dToken_start) > cached.iToken_expires - kRenewalMarginSeconds;
    return renew ? MAF_RenewToken() : true;
}

bool MAF_RenewToken() {
    const CurrentAccount account = ReadCurrentMA();
    if (account.user.isEmpty()) {
        GF_WriteLog(QStringLiteral("[MAF_RenewToken] Error get masteraccount from db"), true);
        return false;
    }
    // Only an accepted login renews: a 404 or a 500 leaves the old token, and a caller that
    // retried after a "renewal" would meet the same refusal again without end.
    return MAF_TestMasterAccount(account.user, account.encryptedPassword) == 200;
}

AccountCheck MAF_CheckAccount(const MainFormHandle<IStatusRole>& Window, const QString& UserName,
                              const QString& Password, bool Encrypted) {
    try {
        const std::optional<CT_TClientState> state = Window.get<std::optional<CT_TClientState>>(
            std::nullopt, [](IStatusRole& window) { return window.GetClientStatus(); });
        if (!state)
            return AccountCheck::ServerUnusable;
        const QString user = UserName.trimmed();
        const QString password = Encrypted ? Password.trimmed() : EncryptWithMachineKey(Password.trimmed());
        if (*state != CT_TClientState::Connected)
            return AccountCheck::NotConnected;
        const int status = MAF_TestMasterAccount(user, password);
        switch (status) {
        case kAccountTestCodeCancelled: return AccountCheck::CodeCancelled;
        case kAccountTestWrongCode: return AccountCheck::WrongCode;
        case 200: return AccountCheck::Accepted;
        case 404: return AccountCheck::NoSuchAccount;
        default:
            GF_WriteLog(QStringLiteral("[MAF_CheckAccount]  MAF_TestMasterAccount StatusCode: ") + QString::number(status),
                        true);
            return AccountCheck::ServerUnusable;
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_CheckAccount] - EX: ") + CurrentExceptionText(), true);
        return AccountCheck::ServerUnusable;
    }
}

bool MAF_SaveAccount(const QString& UserName, const QString& Password, bool Encrypted) {
    try {
        const QString user = UserName.trimmed();
        const QString password = Encrypted ? Password.trimmed() : EncryptWithMachineKey(Password.trimmed());
        return SaveAccountRow(user, password);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[MAF_SaveAccount] - EX: ") + CurrentExceptionText(), true);
        return false;
    }
}
