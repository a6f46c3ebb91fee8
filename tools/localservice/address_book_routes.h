#pragma once
// The address book of the bearer's account, under the account path: GET "/rest/api/groupslite"
// (with "online" and "notindefgroup", or "ultra=true" for the bare list), GET
// "/rest/api/computers/group/" + group (with "online"), GET "/rest/api/computers" (the search:
// "filter" is base64url without padding over UTF-8, matched in names, identifiers and
// descriptions) and GET "/rest/api/groups/" (the groups with their details and computers).
// Without a live token: 401; a group outside the bearer's book: 404; a filter that does not
// decode: 400. A computer's "is_host_connected" is its online state on the signalling service.
// Confined to the service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

void AddAddressBookRoutes(HttpRouteTable& routes, LocalServiceState& state);
