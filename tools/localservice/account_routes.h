#pragma once
// The web API's account login under the account path: POST "/rest/api/oauth/clogin" (user name
// and password; an account with a second factor answers "Require2FA" and a cookie) and POST
// "/rest/api/oauth/mfa/login" (that cookie and the authenticator's code). Both answer a bearer
// token with the account's members, every value a string. A body that is not a JSON object of
// strings with the members needed answers 400; a wrong user name or password 404; a second
// factor that fails answers {}. With `secondFactorByRedirect` the first step answers a 302 to a
// GET that sets the cookie instead, as servers behind a login gateway do. Confined to the service
// thread.

#include "tools/localservice/account_book.h"
#include "tools/localservice/http_route_table.h"

// The cookie that carries a second-factor login from its first step to its second.
inline constexpr char kSecondFactorCookie[] = "zr_mfa";

struct AccountSwitches {
    bool secondFactorByRedirect = false;
};

void AddAccountRoutes(HttpRouteTable& routes, AccountBook& accounts, const AccountSwitches& switches);

// The account whose live token the request's "Authorization: Bearer" header carries.
const ServiceAccount* BearerAccount(AccountBook& accounts, const ServiceRequest& request);

// The value of the header `name` (any letter case); empty when absent.
QByteArray HeaderValue(const ServiceRequest& request, const QByteArray& name);

// The value of the cookie `name` among the request's "Cookie" headers; empty when absent.
QString CookieValue(const ServiceRequest& request, const QByteArray& name);
