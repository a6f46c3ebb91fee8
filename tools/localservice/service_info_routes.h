#pragma once
// The web API's service lists and the operations nothing in the program calls: GET
// "/rest/api/iceservers" (the relay servers, "cr_password" scrambled with the shared XOR-hex
// table), POST "/api/getversion" (the latest version), GET "/rest/api/messages/marketing" (the
// promotions), and canned answers for POST "/api/computers/first", "/api/computers/updatehost",
// "/api/computers/getcoturn", "/rest/api/errors" and "/api/clientaccounts/match/". Confined to
// the service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

void AddServiceInfoRoutes(HttpRouteTable& routes, LocalServiceState& state);
