#pragma once
// What the words of every companion program share: a line read by its verb through one table of
// readers, texts taken only within their limit, and the registration line.

#include "foundation/pipe_json.h"

#include <QString>
#include <optional>
#include <string_view>

namespace CompanionWords {

// One verb of a companion's table and the reader of its message.
template <class Message>
struct Row {
    const char* verb;
    std::optional<Message> (*read)(const PipeJsonReader&);
};

// The message a line holds, read by the row of its verb (compared case-sensitively); nothing for
// a line that is no JSON object, has no row or that its reader refuses.
template <class Message, class Rows>
std::optional<Message> ReadByVerb(const QString& line, const Rows& rows) {
    const PipeJsonReader message(line);
    if (!message.isObject())
        return std::nullopt;
    const QString verb = message.textOr("$.command");
    for (const Row<Message>& row : rows)
        if (verb == QLatin1String(row.verb))
            return row.read(message);
    return std::nullopt;
}

// The value at a path as text, nothing when it is missing or longer than `limit` UTF-16 units.
std::optional<QString> BoundedText(const PipeJsonReader& line, std::string_view path, qsizetype limit);

// {"command":"WHOIAM","clienttype":type}.
QString WhoIAm(const QString& clientType);

}  // namespace CompanionWords
