#pragma once
// Request bodies of the web API client: one JSON object of strings in the catalogue's order,
// written as raw UTF-8 with "/" unescaped, and the same body with its passwords masked for a
// log line.

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <utility>

using WebApiMembers = std::initializer_list<std::pair<const char*, QString>>;

QByteArray WebApiBody(WebApiMembers members);

// `body` with the values of "password_remote", "password", "operator_pwd" and
// "password_target" replaced by "***"; a body that is not a JSON object is not logged at all.
QString MaskedBodyForLog(const QByteArray& body);
