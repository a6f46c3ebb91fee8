#pragma once
// POST "/api/computers/whereisthehost": whether a host exists and the password opens it. A body
// that is not a JSON object of strings with the members needed answers 400; a refusal travels
// in a 200 answer as {"err":"HNOTF"}, the same for an unknown host and a wrong password so that
// the answer does not tell which identifiers exist. A host with a second factor then asks for a
// single-use token ("MFA_REQUIRED", "MFA_INVALID" for a wrong or spent one). Success grants
// (caller, host), the caller found by "id_computer" among the logged-in computers, also for a
// host that is offline; "is_onbook" is "0" when the host is in the address book of the caller's
// operator, else "1".

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

HttpAnswer AnswerWhereIsHost(LocalServiceState& state, const ServiceRequest& request);
