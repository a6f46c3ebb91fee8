// The web API client's operations on operator accounts: the account login and its second factor,
// the one-time password of the web administration area, the second factor of hosts, and
// switching two-factor login of this computer on and off.

#include "server/rest_functions.h"

#include "foundation/program_log.h"
#include "server/web_api_answer.h"
#include "server/web_api_body.h"
#include "server/web_api_cookies.h"

namespace {

const QString kExcept = QStringLiteral("EXCEPT");

QString Tag(const char* operation) { return QStringLiteral("[TRestFunctions2_0.%1]").arg(QLatin1String(operation)); }

// A login gateway may bounce the client a few times; a server that keeps redirecting is a fault.
constexpr int kMaxRedirects = 5;

}  // namespace

WebApiReply TRestFunctions2_0::transferFollowingRedirects(const QByteArray& verb, const QString& url,
                                                         const QByteArray& body) {
    QUrl target(url);
    QByteArray method = verb;
    QByteArray payload = body;
    for (int redirects = 0;; ++redirects) {
        WebApiReply reply = transfer(method, target, payload);
        for (const auto& [name, value] : AnswerCookies(reply)) {
            _cookieNameRF = name;
            _cookieValueRF = value;
        }
        const std::optional<QUrl> next = RedirectTarget(reply, target);
        if (!reply.succeeded() || !next)
            return reply;
        if (redirects == kMaxRedirects) {
            reply.error = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
            return reply;
        }
        _redirectUrlRF = next->toString();
        target = *next;
        method = "GET";
        payload.clear();
    }
}

void TRestFunctions2_0::keepLogin(const TRestLogin& login) {
    if (login.access_token) {
        _access_token_rest_api = *login.access_token;
        _token = *login.access_token;
    }
    if (login.expires_in)
        _itoken_exiper_rest_api = *login.expires_in;
    FAccount = login.account;
}

bool TRestFunctions2_0::TestLogin(const QString& username, const QString& password) {
    ResetErrors();
    const QByteArray body =
        WebApiBody({{"username", username}, {"password", password}, {"remember_me", QStringLiteral("true")}});
    const WebApiReply reply = transferFollowingRedirects("POST", _host_url + QStringLiteral("/api/oauth/clogin"), body);
    try {
        if (!reply.succeeded())
            throw WebApiAnswerError(reply.error.toStdString());
        const WebApiAnswer answer = WebApiAnswer::parse(reply.body);
        if (answer.empty())
            return false;
        // "Require2FA" or a refusal; a token beside it is not taken.
        if (answer.has("message")) {
            _errID = answer.text("message");
            _errDes = _errID;
            return false;
        }
        TRestLogin login{.account = FAccount};
        ReadLoginAnswer(answer, LoginMembers::Optional, login);
        keepLogin(login);
        return !_token.isEmpty();
    } catch (const std::exception& error) {
        // Only the description: callers read an error code here as the server's refusal.
        _errDes = QString::fromUtf8(error.what());
        GF_WriteLog(Tag("TestLogin") + QStringLiteral(" EX ") + _errDes, true);
        return false;
    }
}

bool TRestFunctions2_0::exchangeSecondFactor(const char* operation, const QString& path, const QByteArray& body,
                                             SecondFactorTransfer how,
                                             const std::function<bool(const WebApiAnswer&)>& read) {
    const QString url = accountPathUrl(path);
    if (how == SecondFactorTransfer::SendingCookie)
        FExchange.setCookie(_cookieNameRF, _cookieValueRF);
    const WebApiReply reply = how == SecondFactorTransfer::FollowingRedirects
                                  ? transferFollowingRedirects("POST", url, body)
                                  : transfer("POST", QUrl(url), body);
    try {
        if (!reply.succeeded())
            throw WebApiAnswerError(reply.error.toStdString());
        return read(WebApiAnswer::parse(reply.body));
    } catch (const std::exception& error) {
        _errID = kExcept;
        _errDes = QString::fromUtf8(error.what());
        GF_WriteLog(Tag(operation) + QStringLiteral(" EX: ") + _errDes, true);
        return false;
    }
}

bool TRestFunctions2_0::RequestOtpTokenMFALogin(const QString& otp_code) {
    ResetErrors();
    return exchangeSecondFactor("RequestOtpTokenMFALogin", QStringLiteral("/api/oauth/mfa/login"),
                                WebApiBody({{"totp_code", otp_code}}), SecondFactorTransfer::SendingCookie,
                                [this](const WebApiAnswer& answer) {
                                    if (answer.empty())
                                        return false;
                                    TRestLogin login{.account = FAccount};
                                    ReadLoginAnswer(answer, LoginMembers::Required, login);
                                    keepLogin(login);
                                    return true;
                                });
}

bool TRestFunctions2_0::GetOTP(const QString& username, const QString& password, const QString& requester,
                               const QString& grant_type) {
    ResetErrors();
    const QByteArray body = WebApiBody(
        {{"username", username}, {"password", password}, {"requester", requester}, {"grant_type", grant_type}});
    const WebApiReply reply = transferFollowingRedirects("POST", _host_url + QStringLiteral("/api/oauth/otp"), body);
    if (!reply.succeeded()) {
        fail("GetOTP", kExcept, reply.error, true);
        return false;
    }
    return readAnswer("GetOTP", reply, [this](const WebApiAnswer& answer) {
        if (answer.empty())
            return false;
        // A second factor asked for wins over a password that came with it.
        if (answer.has("message"))
            _require_mfa = answer.text("message");
        else if (answer.has("otp"))
            _token = answer.text("otp");
        return true;
    });
}

QString TRestFunctions2_0::RequestOtpTokenMFA(const QString& guid, const QString& id, const QString& otp_code) {
    ResetErrors();
    QString token;
    exchangeSecondFactor("RequestOtpTokenMFA", QStringLiteral("/api/computers/auth/mfa/check"),
                         WebApiBody({{"id_pc", guid}, {"id_remote", id}, {"validation_totp", otp_code}}),
                         SecondFactorTransfer::Plain, [&token](const WebApiAnswer& answer) {
                             if (answer.empty())
                                 return false;
                             token = answer.text("token");
                             return true;
                         });
    return token;
}

QString TRestFunctions2_0::RequestEnableMFA(const QString& guid, const QString& id) {
    ResetErrors();
    QString uri;
    exchangeSecondFactor("RequestEnableMFA", QStringLiteral("/api/computers/auth/mfa"),
                         WebApiBody({{"id_pc", guid}, {"id_remote", id}}), SecondFactorTransfer::FollowingRedirects,
                         [&uri](const WebApiAnswer& answer) {
                             if (answer.empty())
                                 return false;
                             uri = answer.text("auth_uri");
                             return true;
                         });
    return uri;
}

bool TRestFunctions2_0::sendEnableMFA(const QString& authcode) {
    ResetErrors();
    return exchangeSecondFactor("sendEnableMFA", QStringLiteral("/api/computers/auth/mfa/enable"),
                                WebApiBody({{"validation_totp", authcode}}), SecondFactorTransfer::SendingCookie,
                                [](const WebApiAnswer& answer) { return !answer.empty(); });
}

bool TRestFunctions2_0::sendDisableMFA(const QString& id_pc, const QString& id_remote, const QString& crc) {
    ResetErrors();
    return exchangeSecondFactor("sendDisableMFA", QStringLiteral("/api/computers/auth/mfa/disable"),
                                WebApiBody({{"id_pc", id_pc}, {"id_remote", id_remote}, {"crc", crc}}),
                                SecondFactorTransfer::Plain, [](const WebApiAnswer& answer) { return !answer.empty(); });
}

bool TRestFunctions2_0::login(const QString& username, const QString& password) {
    ResetErrors();
    return exchange("login", "POST", apiUrl(QStringLiteral("/api/oauth/token")),
                    WebApiBody({{"username", username}, {"password", password}}), [this](const WebApiAnswer& answer) {
                        if (answer.empty())
                            return false;
                        TRestAccount account;
                        QString token;
                        answer.readTexts({{"roles", &account._role},
                                          {"id_user", &account._id_user},
                                          {"access_token", &token},
                                          {"id_master_account", &account._id_master_accout},
                                          {"ma_username", &account._ma_username},
                                          {"firstname", &account._firstname},
                                          {"lastname", &account._lastname},
                                          {"username", &account._account_username},
                                          {"email", &account._email}});
                        FAccount = account;
                        _token = token;
                        _token_expires = 0;
                        return true;
                    });
}

bool TRestFunctions2_0::isClientAccountExist(const QString& username, const QString& password) {
    ResetErrors();
    return exchange("isClientAccountExist", "POST", apiUrl(QStringLiteral("/api/clientaccounts/match/")),
                    WebApiBody({{"username", username}, {"password", password}}),
                    [](const WebApiAnswer& answer) { return !answer.empty(); });
}
