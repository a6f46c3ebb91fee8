#pragma once
// The web API's account login under the account path: POST "/rest/api/oauth/clogin" (user name
// and password; an account with a second factor answers "Require2FA" and a cookie), POST
// "/rest/api/oauth/mfa/login" (that cookie and the authenticator's code) and POST
// "/rest/api/oauth/otp" (the one-time password of the web administration area, behind the same
// second factor). The logins answer a bearer token with the account's members, every value a
// string. A body that is not a JSON object of strings with the members needed answers 400; a
// wrong user name or password 404; a second factor that fails answers {}. With
// `secondFactorByRedirect` the first step answers a 302 to a GET that sets the cookie instead, as
// servers behind a login gateway do. Confined to the service thread.

#include "tools/localservice/account_book.h"
#include "tools/localservice/bounded_json.h"
#include "tools/localservice/http_route_table.h"
#include "tools/localservice/web_api_switches.h"

// The cookie that carries a second-factor login from its first step to its second.
inline constexpr char kSecondFactorCookie[] = "zr_mfa";

void AddAccountRoutes(HttpRouteTable& routes, AccountBook& accounts, const WebApiSwitches& switches);

// A new token of the account and the account's members, in the order of the login answer:
// "access_token", "expires_in", "roles", "id_user", "id_master_account", "ma_username",
// "firstname", "lastname", "username", "email".
ordered_json AccountLoginMembers(AccountBook& accounts, const ServiceAccount& account);

// The account whose live token the request's "Authorization: Bearer" header carries.
const ServiceAccount* BearerAccount(AccountBook& accounts, const ServiceRequest& request);
