#pragma once
// Registers a web-API operation that answers at once from the service's shared state.

#include "tools/localservice/http_route_table.h"
#include "tools/localservice/service_state.h"

using StateAnswer = HttpAnswer (*)(LocalServiceState&, const ServiceRequest&);

enum class PathMatch { Exact, Prefix };

inline void AddStateOperation(HttpRouteTable& routes, LocalServiceState& state, const QString& verb, const QString& path,
                              StateAnswer answer, PathMatch match = PathMatch::Exact) {
    RouteHandler handler = [&state, answer](const ServiceRequest& request, const AnswerSink& sink) {
        sink(answer(state, request));
    };
    if (match == PathMatch::Prefix)
        routes.addPrefix(verb, path, std::move(handler));
    else
        routes.add(verb, path, std::move(handler));
}
