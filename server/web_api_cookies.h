#pragma once
// What the client reads of an answer's headers besides its body: the cookies it sets and where it
// redirects to.

#include "server/web_api_exchange.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

// (name, value) of every cookie the answer sets, in the order it gives them.
QList<QPair<QString, QString>> AnswerCookies(const WebApiReply& reply);

// Where a redirect answer (3xx with "Location") leads, resolved against the URL it answered;
// nothing for any other answer, or for a location that is not http or https.
std::optional<QUrl> RedirectTarget(const WebApiReply& reply, const QUrl& answered);
