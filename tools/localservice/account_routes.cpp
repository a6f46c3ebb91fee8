#include "tools/localservice/account_routes.h"

#include "tools/localservice/totp.h"
#include "tools/localservice/web_answers.h"

#include <QRandomGenerator>

namespace {

const QString kSecondFactorStep = QStringLiteral("/rest/api/oauth/clogin/mfa");

HttpAnswer RequireSecondFactor(const QString& cookie) {
    HttpAnswer answer = JsonAnswer({{"message", "Require2FA"}});
    answer.headers.append(
        {"Set-Cookie", QByteArray(kSecondFactorCookie) + '=' + cookie.toLatin1() + "; Path=/; Secure; HttpOnly"});
    return answer;
}

// The first step of a login of `account`: `signedIn` for an account without a second factor,
// else "Require2FA" with a cookie, directly or through the redirect the switch asks for.
HttpAnswer FirstStep(AccountBook& accounts, const WebApiSwitches& switches, const ServiceAccount& account,
                     const std::function<HttpAnswer()>& signedIn) {
    if (account.totpSecret.isEmpty())
        return signedIn();
    const QString cookie = accounts.beginSecondFactor(account.username);
    if (!switches.secondFactorByRedirect)
        return RequireSecondFactor(cookie);
    return {.status = 302, .body = "{}", .headers = {{"Location", (kSecondFactorStep + "?pending=" + cookie).toLatin1()}}};
}

HttpAnswer AnswerLogin(AccountBook& accounts, const WebApiSwitches& switches, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"username", "password"});
    if (!members)
        return BadRequest();
    const ServiceAccount* account = accounts.authenticate((*members)[0], (*members)[1]);
    if (!account)
        return NotFound();
    return FirstStep(accounts, switches, *account,
                     [&] { return JsonAnswer(AccountLoginMembers(accounts, *account)); });
}

// The one-time password of the web administration area: six random digits.
QString RandomSixDigits() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

HttpAnswer AnswerOneTimePassword(AccountBook& accounts, const WebApiSwitches& switches, const ServiceRequest& request) {
    const auto members = BodyMembers(request, {"username", "password", "requester", "grant_type"});
    if (!members)
        return BadRequest();
    const ServiceAccount* account = accounts.authenticate((*members)[0], (*members)[1]);
    if (!account)
        return NotFound();
    return FirstStep(accounts, switches, *account, [] {
        return JsonAnswer({{"otp", Utf8(RandomSixDigits())}});
    });
}

// The GET a redirected first step leads to: it sets the cookie of a live pending login.
HttpAnswer AnswerSecondFactorStep(AccountBook& accounts, const ServiceRequest& request) {
    const QString cookie = QueryValue(request, QStringLiteral("pending"));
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
    return JsonAnswer(AccountLoginMembers(accounts, signedIn));
}

}  // namespace

ordered_json AccountLoginMembers(AccountBook& accounts, const ServiceAccount& account) {
    return {{"access_token", Utf8(accounts.issueToken(account.username))},
            {"expires_in", std::to_string(AccountBook::kTokenLifetime.count())},
            {"roles", Utf8(account.roles)},
            {"id_user", Utf8(account.idUser)},
            {"id_master_account", Utf8(account.idMasterAccount)},
            {"ma_username", Utf8(account.maUsername)},
            {"firstname", Utf8(account.firstname)},
            {"lastname", Utf8(account.lastname)},
            {"username", Utf8(account.username)},
            {"email", Utf8(account.email)}};
}

void AddAccountRoutes(HttpRouteTable& routes, AccountBook& accounts, const WebApiSwitches& switches) {
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/clogin"),
                     [&accounts, &switches](const ServiceRequest& request) {
                         return AnswerLogin(accounts, switches, request);
                     });
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/otp"),
                     [&accounts, &switches](const ServiceRequest& request) {
                         return AnswerOneTimePassword(accounts, switches, request);
                     });
    routes.addSimple(QStringLiteral("GET"), kSecondFactorStep,
                     [&accounts](const ServiceRequest& request) { return AnswerSecondFactorStep(accounts, request); });
    routes.addSimple(QStringLiteral("POST"), QStringLiteral("/rest/api/oauth/mfa/login"),
                     [&accounts](const ServiceRequest& request) { return AnswerSecondFactorLogin(accounts, request); });
}

const ServiceAccount* BearerAccount(AccountBook& accounts, const ServiceRequest& request) {
    const QByteArray authorization = HeaderValue(request, "authorization");
    static const QByteArray kScheme = "Bearer ";
    if (!authorization.startsWith(kScheme))
        return nullptr;
    return accounts.bearer(QString::fromLatin1(authorization.mid(kScheme.size()).trimmed()));
}
