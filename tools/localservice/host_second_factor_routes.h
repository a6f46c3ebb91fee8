#pragma once
// The second factor of hosts, under the account path: POST "/rest/api/computers/auth/mfa"
// starts an enrolment of this computer (its identifier and device GUID must be those of its
// login) and answers the authenticator URI with a cookie; "/enable" with that cookie and the
// first code switches it on; "/disable" with the check value switches it off; "/check" with a
// host's current code answers a single-use token for where-is-host. Refused codes and unknown
// computers answer {}; a body that is not an object of strings with the members needed, 400.
// Confined to the service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

// The cookie that carries an enrolment from its first request to its confirmation.
inline constexpr char kEnrolmentCookie[] = "zr_mfa_enrol";

void AddHostSecondFactorRoutes(HttpRouteTable& routes, LocalServiceState& state);

// "otpauth://totp/Zandrex%20Remote:<id>?secret=<secret>&issuer=Zandrex%20Remote".
QString EnrolmentUri(const QString& id, const QString& base32Secret);

// The check value that switches the second factor of (`deviceGuid`, `id`) off, lower case.
QString TwoFactorDisableCheck(const QString& deviceGuid, const QString& id);
