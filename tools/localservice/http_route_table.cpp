#include "tools/localservice/http_route_table.h"

void HttpRouteTable::add(const QString& verb, const QString& path, RouteHandler handler) {
    FHandlers[{verb, path}] = std::move(handler);
}

void HttpRouteTable::addPrefix(const QString& verb, const QString& prefix, RouteHandler handler) {
    FPrefixHandlers[{verb, prefix}] = std::move(handler);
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

std::optional<HttpRouteTable::Key> HttpRouteTable::operationOf(const QString& verb, const QString& path) const {
    if (FHandlers.contains({verb, path}))
        return Key{verb, path};
    std::optional<Key> longest;
    for (const auto& [key, handler] : FPrefixHandlers)
        if (key.first == verb && path.size() > key.second.size() && path.startsWith(key.second) &&
            (!longest || key.second.size() > longest->second.size()))
            longest = key;
    return longest;
}

bool HttpRouteTable::dispatch(const ServiceRequest& request, const AnswerSink& sink) const {
    const std::optional<Key> operation = operationOf(request.verb, request.path);
    for (const Key& key : {Key{request.verb, request.path}, operation.value_or(Key{})}) {
        if (const auto overridden = FOverrides.find(key); overridden != FOverrides.end()) {
            sink(overridden->second);
            return true;
        }
    }
    if (!operation)
        return false;
    const auto& table = FHandlers.contains(*operation) ? FHandlers : FPrefixHandlers;
    table.at(*operation)(request, sink);
    return true;
}
