#pragma once
// POST "/api/computers/whereisthehost": whether a host exists and the password opens it. Always
// status 200; a refusal is {"err":"HNOTF"}, the same for an unknown host and a wrong password so
// that the answer does not tell which identifiers exist. Success grants (caller, host), the
// caller found by "id_computer" among the logged-in computers, also for a host that is offline.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

HttpAnswer AnswerWhereIsHost(ServiceState& state, const ServiceRequest& request);
