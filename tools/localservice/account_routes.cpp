#include "tools/localservice/account_routes.h"

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/totp.h"

#include <QUrlQuery>

namespace {

constexpr int kBodyDepth = 1;  // an object of strings

HttpAnswer Json(const ordered_json& body) { return {.body = JsonText(body).toUtf8()}; }
HttpAnswer BadRequest() { return {.status = 400, .body = "{}"}; }
HttpAnswer NotFound() { return {.status = 404, .body = "{}"}; }
HttpAnswer NoMembers() { return Json(ordered_json::object()); }

std::string Text(const QString& text) { return text.toStdString(); }

// The string members `keys` of the request's body, in order; nothing when the body is not an
// object of strings or lacks one of them.
std::optional<std::vector<QString>> BodyMembers(const ServiceRequest& request, std::initializer_list<const char*> keys) {
    const std::optional<ordered_json> body = ParseClientObject(request.body, kBodyDepth);
    if (!body)
        return std::nullopt;
    std::vector<QString> values;
    for (const char* key : keys) {
        const std::optional<QString> value = StringMember(*body, key, std::nullopt);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

HttpAnswer TokenAnswer(AccountBook& accounts, const ServiceAccount& account) {
    return Json({{"access_token", Text(accounts.issueToken(account.username))},
                 {"expires_in", std::to_string(AccountBook::kTokenLifetime.count())},
                 {"roles", Text(account.roles)},
                 {"id_user", Text(account.idUser)},
                 {"id_master_account", Text(account.idMasterAccount)},
                 {"ma_username", Text(account.maUsername)},
                 {"firstname", Text(account.firstname)},
                 {"lastname", Text(account.lastname)},
                 {"username", Text(account.username)},
                 {"email", Text(account.email)}});
}

const QString kSecondFactorStep = QStringLiteral("/rest/api/oauth/clogin/mfa");

HttpAnswer RequireSecondFactor(const QString& cookie) {
    HttpAnswer answer = Json({{"message", "Require2FA"}});
    answer.headers.append(
        {"Set-Cookie", QByteArray(kSecondFactorCookie) + '=' + cookie.toLatin1() + "; Path=/; Secure; HttpOnly"});
    return answer;
}

HttpAnswer AnswerLogin(AccountBook& accounts, const AccountSwitches& switches, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"username", "password"});
    if (!members)
        return BadRequest();
    const ServiceAccount* account = accounts.authenticate((*members)[0], (*members)[1]);
    if (!account)
        return NotFound();
    if (account->totpSecret.isEmpty())
        return TokenAnswer(accounts, *account);
    const QString cookie = accounts.beginSecondFactor(account->username);
    if (!switches.secondFactorByRedirect)
        return RequireSecondFactor(cookie);
    return {.status = 302, .body = "{}", .headers = {{"Location", (kSecondFactorStep + "?pending=" + cookie).toLatin1()}}};
}

// The GET a redirected first step leads to: it sets the cookie of a live pending login.
HttpAnswer AnswerSecondFactorStep(AccountBook& accounts, const ServiceRequest& request) {
    const QString cookie = QUrlQuery(request.query).queryItemValue(QStringLiteral("pending"));
    if (!accounts.pendingLogin(cookie))
        return NotFound();
    return RequireSecondFactor(cookie);
}

HttpAnswer AnswerSecondFactorLogin(AccountBook& accounts, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"totp_code"});
    if (!members)
        return BadRequest();
    const QString cookie = CookieValue(request, kSecondFactorCookie);
    const ServiceAccount* account = accounts.pendingLogin(cookie);
    if (!account || !TotpCodeMatches(account->totpSecret, (*members)[0]))
        return NoMembers();
    // The cookie is spent once it logged in, so a captured one cannot log in again.
    const ServiceAccount signedIn = *account;
    accounts.endSecondFactor(cookie);
    return TokenAnswer(accounts, signedIn);
}

}  // namespace

void AddAccountRoutes(HttpRouteTable& routes, AccountBook& accounts, const AccountSwitches& switches) {
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/clogin"),
                     [&accounts, &switches](const ServiceRequest& request) {
                         return AnswerLogin(accounts, switches, request);
                     });
    routes.addSimple(QStringLiteral("GET"), kSecondFactorStep,
                     [&accounts](const ServiceRequest& request) { return AnswerSecondFactorStep(accounts, request); });
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/mfa/login"),
                     [&accounts](const ServiceRequest& request) { return AnswerSecondFactorLogin(accounts, request); });
}

QByteArray HeaderValue(const ServiceRequest& request, const QByteArray& name) {
    for (const auto& [headerName, value] : request.headers)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString CookieValue(const ServiceRequest& request, const QByteArray& name) {
    for (const auto& [headerName, value] : request.headers) {
        if (headerName.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& pair : value.split(';')) {
            const QByteArray trimmed = pair.trimmed();
            if (trimmed.startsWith(name + '='))
                return QString::fromLatin1(trimmed.mid(name.size() + 1));
        }
    }
    return {};
}

const ServiceAccount* BearerAccount(AccountBook& accounts, const ServiceRequest& request) {
    const QByteArray authorization = HeaderValue(request, "authorization");
    static const QByteArray kScheme = "Bearer ";
    if (!authorization.startsWith(kScheme))
        return nullptr;
    return accounts.bearer(QString::fromLatin1(authorization.mid(kScheme.size()).trimmed()));
}
