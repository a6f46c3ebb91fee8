#pragma once
// The web API's operations on hosts and connections: POST "/api/whois" (a computer's
// description; {} for an unknown one), POST "/api/computers/controlconnecthost" (opens a
// session to a known host and describes it; 404 for an unknown one), POST
// "/api/controldisconnecthost" (ends it; {} for an unknown session), POST "/rest/api/notes"
// (bearer), POST "/rest/api/connectionstats" and PUT "/rest/api/connectionstats/" + id, PUT
// "/rest/api/computers/isonline" (bearer; "id_list" separated by "|", raw or percent-encoded)
// and GET "/rest/api/computers/pubip/" + address (bearer; the computers seen at that public
// address). Bodies that are not objects of strings with the members needed answer 400.
// Confined to the service thread.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

// Identifiers one isonline request may ask about.
inline constexpr int kMaxOnlineQueryIds = 1000;

void AddHostOperationRoutes(HttpRouteTable& routes, LocalServiceState& state);
