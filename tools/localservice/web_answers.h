#pragma once
// The shapes every web-API operation answers with, and the reading of request bodies: a JSON
// object of strings, bounded in depth. Values the client reads as text travel as strings.

#include "tools/localservice/bounded_json.h"
#include "tools/localservice/http_route_table.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

HttpAnswer JsonAnswer(const ordered_json& body);
// 400 {}: a body that is not a JSON object of strings or lacks a member an operation needs.
HttpAnswer BadRequest();
// 401 {}: a bearer operation without a live token.
HttpAnswer Unauthorized();
HttpAnswer NotFound();
// 200 {}: what the client reads as "no members" (nothing found, a refused code).
HttpAnswer NoMembers();
// 503 {}: a change the server could not store, so it did not happen.
HttpAnswer NotStored();

// `object` with the string values of `keys` written as JSON integers (the client converts them);
// with `asText` (the switch that sends digit strings) unchanged.
ordered_json WithIntegers(ordered_json object, std::span<const char* const> keys, bool asText);

inline std::string Utf8(const QString& text) { return text.toStdString(); }

// The string members `keys` of the request's body, in order; nothing when the body is not an
// object of strings or lacks one of them.
std::optional<std::vector<QString>> BodyMembers(const ServiceRequest& request, std::initializer_list<const char*> keys);

// The body as an object of strings holding every one of `keys`; nothing otherwise.
std::optional<ordered_json> BodyWith(const ServiceRequest& request, std::span<const char* const> keys);

// The value of the header `name` (any letter case); empty when absent.
QByteArray HeaderValue(const ServiceRequest& request, const QByteArray& name);

// The value of the cookie `name` among the request's "Cookie" headers; empty when absent.
QString CookieValue(const ServiceRequest& request, const QByteArray& name);

// The decoded value of the query item `name`; empty when absent.
QString QueryValue(const ServiceRequest& request, const QString& name);
