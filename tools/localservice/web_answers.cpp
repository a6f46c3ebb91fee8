#include "tools/localservice/web_answers.h"

#include <QUrlQuery>

namespace {

constexpr int kBodyDepth = 1;  // an object of strings

}  // namespace

HttpAnswer JsonAnswer(const ordered_json& body) { return {.body = JsonText(body).toUtf8()}; }
HttpAnswer BadRequest() { return {.status = 400, .body = "{}"}; }
HttpAnswer Unauthorized() { return {.status = 401, .body = "{}"}; }
HttpAnswer NotFound() { return {.status = 404, .body = "{}"}; }
HttpAnswer NoMembers() { return JsonAnswer(ordered_json::object()); }
HttpAnswer NotStored() { return {.status = 503, .body = "{}"}; }

ordered_json WithIntegers(ordered_json object, std::span<const char* const> keys, bool asText) {
    if (asText)
        return object;
    for (const char* key : keys) {
        const auto member = object.find(key);
        if (member != object.end() && member->is_string())
            *member = QString::fromStdString(member->get<std::string>()).toLongLong();
    }
    return object;
}

std::optional<std::vector<QString>> BodyMembers(const ServiceRequest& request, std::initializer_list<const char*> keys) {
    const std::optional<ordered_json> body = BodyWith(request, std::span(keys.begin(), keys.size()));
    if (!body)
        return std::nullopt;
    std::vector<QString> values;
    for (const char* key : keys)
        values.push_back(*StringMember(*body, key));
    return values;
}

std::optional<ordered_json> BodyWith(const ServiceRequest& request, std::span<const char* const> keys) {
    std::optional<ordered_json> body = ParseClientObject(request.body, kBodyDepth);
    if (!body || !std::all_of(keys.begin(), keys.end(),
                              [&](const char* key) { return StringMember(*body, key, std::nullopt).has_value(); }))
        return std::nullopt;
    return body;
}

QByteArray HeaderValue(const ServiceRequest& request, const QByteArray& name) {
    for (const auto& [headerName, value] : request.headers)
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString CookieValue(const ServiceRequest& request, const QByteArray& name) {
    for (const auto& [headerName, value] : request.headers) {
        if (headerName.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& pair : value.split(';')) {
            const QByteArray trimmed = pair.trimmed();
            if (trimmed.startsWith(name + '='))
                return QString::fromLatin1(trimmed.mid(name.size() + 1));
        }
    }
    return {};
}

QString QueryValue(const ServiceRequest& request, const QString& name) {
    return QUrlQuery(request.query).queryItemValue(name, QUrl::FullyDecoded);
}
