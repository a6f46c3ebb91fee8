#include "foundation/user_logon.h"

#include "foundation/program_log.h"
#include "foundation/system_information.h"
#include "platform/credentials_prompt.h"
#include "platform/last_error.h"

namespace {

// The sizes of the buffers the credentials are unpacked into, their terminators left out.
constexpr int MaxUser = 512;
constexpr int MaxDomain = 255;
constexpr int MaxPassword = 255;

QString errorName(uint32_t code) {
    switch (code) {
    case LastError::InvalidParameter:
        return QStringLiteral("ERROR_INVALID_PARAMETER");
    case LastError::InvalidFlags:
        return QStringLiteral("ERROR_INVALID_FLAGS");
    case LastError::Cancelled:
        return QStringLiteral("ERRROR_CANCELLED");
    case LastError::NoSuchLogonSession:
        return QStringLiteral("ERROR_NO_SUCH_LOGON_SESSION");
    default:
        return QStringLiteral("ERRROR_UNKNOW");
    }
}

void wipe(QString& text) {
    text.fill(QChar(0));
    text.clear();
}

void wipe(CredentialsAnswer& answer) {
    wipe(answer.user);
    wipe(answer.domain);
    wipe(answer.password);
}

bool isLocalDomain(const QString& domain) {
    return domain.isEmpty() || domain == QLatin1String(".") ||
           domain.compare(GetComputerNameFull(), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool WF_LogonUser(const QString& Caption, const QString& Message, QString& User, QString& Password, QString& Domain) {
    User.clear();
    Password.clear();
    Domain.clear();
    CredentialsAnswer answer;
    bool unpacked = false;
    try {
        CredentialsPrompt::current().ask(Caption, Message, answer);
        if (answer.errorCode != 0) {
            GF_WriteLog(QStringLiteral("[WF_LogonUser] ErrorCode %1 %2").arg(answer.errorCode).arg(errorName(answer.errorCode)),
                        true);
        } else if (answer.user.size() <= MaxUser && answer.domain.size() <= MaxDomain &&
                   answer.password.size() <= MaxPassword) {
            const int separator = answer.user.indexOf(QLatin1Char('\\'));
            User = separator >= 0 ? answer.user.mid(separator + 1) : answer.user;
            Domain = separator >= 0 ? answer.user.left(separator) : answer.domain;
            Password = answer.password;
            GF_WriteLog(QStringLiteral("[WF_LogonUser] U: ") + User + QStringLiteral(" D: ") + Domain, false);
            unpacked = true;
        }
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[WF_LogonUser] EX ") + QString::fromLocal8Bit(error.what()), true);
        unpacked = false;
    }
    wipe(answer);
    return unpacked;
}

int32_t WF_GetTokenIfUserIsAdmin(const QString& User, const QString& Password, const QString& Domain, TUserToken& Token) {
    const auto rights = IUserRights::create();
    return WF_GetTokenIfUserIsAdmin(*rights, User, Password, Domain, Token);
}

int32_t WF_GetTokenIfUserIsAdmin(const IUserRights& Rights, const QString& User, const QString& Password,
                                 const QString& Domain, TUserToken& Token) {
    Token = TUserToken{};
    if (!isLocalDomain(Domain) || !Rights.checkPassword(User, Password)) {
        LastError::set(LastError::LogonFailure);
        return 2;
    }
    GF_WriteLog(QStringLiteral("[WF_GetTokenIfUserIsAdmin] LogonUser OK"), false);
    Token = TUserToken{User, Rights.userId(User).value_or(0), true};
    if (Rights.userIsAdministrator(User)) {
        GF_WriteLog(QStringLiteral("[WF_GetTokenIfUserIsAdmin] is admin"), false);
        return 0;
    }
    GF_WriteLog(QStringLiteral("[WF_GetTokenIfUserIsAdmin] is not admin"), false);
    return 1;
}
