#include "tools/localservice/http_route_table.h"

void HttpRouteTable::add(const QString& verb, const QString& path, RouteHandler handler) {
    FHandlers[{verb, path}] = std::move(handler);
}

void HttpRouteTable::addSimple(const QString& verb, const QString& path,
                               std::function<HttpAnswer(const ServiceRequest&)> handler) {
    add(verb, path, [handler = std::move(handler)](const ServiceRequest& request, const AnswerSink& sink) {
        sink(handler(request));
    });
}

void HttpRouteTable::setOverride(const QString& verb, const QString& path, const HttpAnswer& answer) {
    FOverrides[{verb, path}] = answer;
}

bool HttpRouteTable::dispatch(const ServiceRequest& request, const AnswerSink& sink) const {
    const Key key{request.verb, request.path};
    if (const auto overridden = FOverrides.find(key); overridden != FOverrides.end()) {
        sink(overridden->second);
        return true;
    }
    const auto handler = FHandlers.find(key);
    if (handler == FHandlers.end())
        return false;
    handler->second(request, sink);
    return true;
}
